/*
 * Wraps an image widget with a click name, decorations and a pressed look. init stores the normal
 * tint and image and registers handleTouch, which applies the over states on Began and puts the
 * normal ones back on Ended or Canceled. Each over state is optional and guarded by its own flag,
 * so a button with none set shows no press feedback. Text and icons go through addDecoration,
 * which makes them children and also records them in order for getVtrChildren.
 */
#include "game/ui/CButton.h"

#include <new>

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "game/ui/PackedColor.h"

namespace {

// A sender that is null or not a node falls back to the button itself, so handleTouch has a target
// in every case.
engine::Node* asNode(engine::Ref* sender, engine::Node* fallback) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node : fallback;
}

}  // namespace

CButton* CButton::create(const std::string& name, int color, engine::TextureResType source) {
    return engine::createAndInit(new (std::nothrow) CButton(), name, color, source);
}

CButton::~CButton() {
    // Released one by one in the order they were added.
    for (auto& decoration : decorations) decoration.reset();
}

bool CButton::init(const std::string& name, int color, engine::TextureResType source) {
    // A missing image leaves a working, empty button; only the widget's own init can fail it.
    bool ok = engine::ImageView::init();
    if (ok) loadTexture(name, source);
    // Kept for release: handleTouch restores this tint and image name, not whatever the widget
    // shows at the time of the press.
    normalColor = color;
    normalImageName = name;
    if (color != -1) setColor(colorFromPacked(static_cast<unsigned>(color)));
    setTouchEnabled(true);
    // A fingertip is about 107 units on a phone; small pictures still take a touch that size.
    setMinimumTouchSide(kMinimumTouchSide);
    addTouchEventListener([this](engine::Ref* sender, TouchEventType phase) { handleTouch(sender, phase); });
    return ok;
}

void CButton::handleTouch(engine::Ref* sender, engine::ImageView::TouchEventType phase) {
    auto* target = asNode(sender, this);
    auto* button = dynamic_cast<engine::ImageView*>(target);
    switch (phase) {
        case TouchEventType::Began:
            if (hasOverColor) target->setColor(colorFromPacked(overColor));
            // Both scales are absolute values worked out in setOverStateScale, so repeated Began
            // events do not make the button grow further.
            if (hasOverScale) target->setScale(overScale);
            if (hasOverFrame && button) button->loadTexture(overFrameName, engine::TextureResType::Plist);
            break;
        case TouchEventType::Ended:
        case TouchEventType::Canceled:
            // An untinted button has no colour to unpack; white is the neutral tint that shows the
            // picture as drawn.
            if (hasOverColor)
                target->setColor(normalColor == -1 ? engine::Color3B::white()
                                                   : colorFromPacked(static_cast<unsigned>(normalColor)));
            if (hasOverFrame && button) button->loadTexture(normalImageName, engine::TextureResType::Plist);
            if (hasOverScale) target->setScale(normalScale);
            break;
        case TouchEventType::Moved:
            // The pressed look holds while the finger moves, on or off the button.
            break;
    }
}

// The name is more than a label: popups read it from the sender in onClick to decide what to do,
// so it must match the string they compare with.
void CButton::addClickListener(const ClickCallback& callback, const std::string& name) {
    addClickEventListener(callback);
    setName(name);
}

void CButton::addText(const std::string& text, unsigned color, float fontSize, const std::string& fontFile,
                      engine::Vec2 relativePosition, engine::Vec2 anchor, engine::TextHAlignment alignment) {
    // Position and default font size are worked out once from the present size, so setContentSize
    // has to come before this call. On a 200 by 80 button, (0.5, 0.5) becomes (100, 40) and font
    // size 0 becomes 40.
    const engine::Size& size = getContentSize();
    if (fontSize == 0) fontSize = size.height * 0.5f;
    engine::Vec2 position(relativePosition.x * size.width, relativePosition.y * size.height);
    addText2(text, color, fontSize, fontFile, position, anchor, alignment);
}

void CButton::addText2(const std::string& text, unsigned color, float fontSize, const std::string& fontFile,
                       engine::Vec2 position, engine::Vec2 anchor, engine::TextHAlignment alignment) {
    auto* label = engine::Label::createWithTTF(text, fontFile, fontSize);
    if (!label) {
        engine::logError("CButton", "cannot create the label \"" + text + "\"");
        return;
    }
    label->setTextColor(engine::Color4B(colorFromPacked(color), 255));
    label->setHorizontalAlignment(alignment);
    label->setPosition(position);
    label->setAnchorPoint(anchor);
    addDecoration(label);
}

void CButton::addIcon(const std::string& frameName, unsigned color, engine::Vec2 normalizedPosition,
                      engine::Vec2 anchor) {
    auto* icon = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!icon) {
        engine::logError("CButton", "no sprite frame \"" + frameName + "\" for an icon");
        return;
    }
    if (color != kNoTint) icon->setColor(colorFromPacked(color));
    icon->setAnchorPoint(anchor);
    icon->setNormalizedPosition(normalizedPosition);
    addDecoration(icon);
}

void CButton::addDecoration(engine::Node* node) {
    addChild(node, 0);
    // The list holds its own reference beside the one the parent holds, so the entry stays valid
    // even if the node is removed from the button.
    decorations.emplace_back(node);
}

void CButton::setOverStateColor(unsigned color) {
    // A flag is needed because each packed value is a real colour; 0, the default of overColor, is
    // black.
    hasOverColor = true;
    overColor = color;
}

void CButton::setOverStateScale(float factor) {
    hasOverScale = true;
    // Captured now, so a later setScale is undone by the next release. At scale 0.8 with factor
    // 1.05 the pressed scale is 0.84.
    normalScale = getScale();
    overScale = normalScale * factor;
}

void CButton::setOverStateSpriteFrame(std::string frameName) {
    hasOverFrame = true;
    overFrameName = std::move(frameName);
}

std::vector<engine::Node*> CButton::getVtrChildren() const {
    std::vector<engine::Node*> copy;
    copy.reserve(decorations.size());
    for (const auto& decoration : decorations) {
        // The returned vector holds raw pointers, which count no references, so one is taken by
        // hand for each entry.
        decoration->retain();
        copy.push_back(decoration.get());
    }
    return copy;
}
