/*
 * Provides the common behaviour of popups that cover the whole screen: a transparent content
 * layer, ready-made buttons, and timed fades in and out. A subclass calls initFullScreen() first,
 * since the elements are children of the layer it creates, and then adds elements in the order
 * they should appear. show() fades them in one by one while the layer fades in and the overlay
 * darkens. A click on one of the three leaving buttons records its name and starts hide(), which
 * finishes after a delay.
 */
#include "game/screens/FullScreenPopup.h"

#include "engine/Actions.h"
#include "engine/Scene.h"
#include "game/progress/GameManager.h"
#include "game/progress/ScreenShape.h"
#include "game/progress/SoundManager.h"
#include "game/ui/CButton.h"
#include "game/ui/GameFonts.h"

using namespace engine;

namespace {
constexpr uint8_t kDimmedOpacity = 230;
constexpr float kDimSeconds = 0.6f;
constexpr float kPressedScale = 1.05f;
constexpr int kBackTint = 0xCBC0A8;           // 203, 192, 168
constexpr int kContinueTint = 0xDC6539;       // 220, 101, 57
constexpr unsigned kCaptionColor = 0xF0E4CA;  // 240, 228, 202
}  // namespace

// In the initialiser the parameter hides the member of the same name, so it is the argument that
// gets moved.
FullScreenPopup::FullScreenPopup(std::string entranceSound) : entranceSound(std::move(entranceSound)) {}

float FullScreenPopup::layoutDrop(int screenHeightType) {
    return screenShapeFor(screenHeightType).fullScreenPopupDrop;
}

bool FullScreenPopup::initFullScreen(BaseScene* owner) {
    if (!CPopup::init(owner, visibleSize.width, visibleSize.height)) return false;
    // The popup and its content layer both start transparent; show() fades in the content layer.
    setOpacity(0);
    setPosition(panelSize.width * 0.5f, panelSize.height * 0.5f);

    contentLayer = Layer::create();
    if (!contentLayer) return false;
    contentLayer->setContentSize(visibleSize);
    contentLayer->setIgnoreAnchorPointForPosition(false);
    contentLayer->setAnchorPoint({0.5f, 0.5f});
    contentLayer->setCascadeOpacityEnabled(true);
    contentLayer->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
    contentLayer->setOpacity(0);
    addChild(contentLayer);

    // The inherited close button is only hidden, not removed. The back button added below carries
    // the same name, so onClick() treats both alike.
    if (Node* close = getChildByName("close")) close->setVisible(false);
    return true;
}

void FullScreenPopup::addElement(Node* element, int z) {
    contentLayer->addChild(element, z);
    // The list is the fade order, so the order of calls matters, whereas z affects only drawing.
    // It holds a counted reference, which keeps the element valid until show() uses it.
    fadeOrder.emplace_back(element);
}

void FullScreenPopup::bindClick(CButton* button, const std::string& name) {
    button->setOverStateScale(kPressedScale);
    // The name given here is what onClick() compares, so a new leaving button also needs its name
    // added there.
    button->addClickListener([this](Ref* sender) { onClick(sender); }, name);
}

void FullScreenPopup::addBackButton() {
    if (CButton* back = CButton::create("back.png", kBackTint, TextureResType::Plist)) {
        back->setPosition(90, GameManager::getInstance()->getLayoutConfig().headerButtonY);
        bindClick(back, "close");
        addElement(back);
    }
}

void FullScreenPopup::addLeaderboardButton(Vec2 at) {
    if (CButton* leaderboard = CButton::create("btn_leaderboard.png", -1, TextureResType::Plist)) {
        leaderboard->setPosition(at);
        leaderboard->setScale(0.84f);
        bindClick(leaderboard, "leaderboard");
        addElement(leaderboard);
    }
}

void FullScreenPopup::addContinueButton(Vec2 at, float captionSize) {
    if (CButton* next = CButton::create("round_rect_2.png", kContinueTint, TextureResType::Plist)) {
        next->setScale9Enabled(true);
        next->setContentSize({400, 105});
        next->addText("Continue", kCaptionColor, captionSize, kBoldFont, {0.5f, 0.5f}, {0.5f, 0.5f},
                      TextHAlignment::Center);
        // Lets the caption follow the button's opacity, so the two fade in together.
        next->setCascadeOpacityEnabled(true);
        next->setPosition(at);
        bindClick(next, "continue");
        addElement(next);
    }
}

void FullScreenPopup::show() {
    if (isShown) return;
    SoundManager::getInstance()->playSound(entranceSound);
    isShown = true;

    std::vector<FiniteTimeAction*> fades;
    for (const RefPtr<Node>& element : fadeOrder) {
        // Each element is cleared before the sequence starts, so those waiting for their turn stay
        // unseen.
        element->setOpacity(0);
        element->setCascadeOpacityEnabled(true);
        // The sequence runs on the content layer, so each fade is wrapped to act on its own
        // element instead.
        fades.push_back(TargetedAction::create(element.get(), FadeIn::create(kElementFade)));
    }
    // The guard skips the sequence for a popup without elements, as there would be nothing to
    // chain.
    if (!fades.empty()) contentLayer->runAction(Sequence::create(fades));
    // Runs alongside the element fades. Opacity cascades from the layer, so an element is visible
    // only as far as both have progressed.
    contentLayer->runAction(Sequence::create(DelayTime::create(kLayerFadeDelay), FadeIn::create(kLayerFade)));
    dimOverlay(kDimmedOpacity, kDimSeconds);
}

void FullScreenPopup::hide() {
    if (!isShown) return;
    // The popup stays in place for the exit delay, and finishHide() is called only after it, while
    // the overlay starts to clear at once.
    runAction(Sequence::create(DelayTime::create(kExitDelay), CallFunc::create([this] { finishHide(); })));
    undimOverlay();
    // Dropped right away and not when the delay ends, so a second hide() or click in between
    // returns early.
    isShown = false;
}

void FullScreenPopup::onClick(Ref* sender) {
    // Once leaving, the first way out chosen stands: a second tap must not change where it goes.
    if (!isShown) return;
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    // Stored before hide() is called, so the choice is already known when the closing steps run. A
    // button with any other name is recorded too but leaves the popup open.
    clickedButtonName = node->getName();
    if (clickedButtonName == "leaderboard" || clickedButtonName == "continue" || clickedButtonName == "close") hide();
}
