#include "game/screens/LevelUpPopup.h"

#include <new>

#include "engine/Actions.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/progress/LevelManager.h"
#include "game/progress/SoundManager.h"
#include "game/screens/BaseScene.h"
#include "game/ui/CButton.h"
#include "game/ui/CLabel.h"

using namespace engine;

namespace {
constexpr uint8_t kDimmedOpacity = 230;
constexpr float kDimSeconds = 0.6f;
constexpr float kPressedScale = 1.05f;
constexpr const char* kBoldFont = "fonts/NunitoSans-Bold.ttf";
constexpr const char* kRingFrame = "level_outline.png";
constexpr Color3B kTitleColor{220, 101, 57};
constexpr Color3B kOrange{224, 123, 0};
constexpr Color3B kRingBackColor{169, 169, 169};
constexpr Color3B kScoreColor{239, 218, 185};
constexpr int kBackTint = 0xCBC0A8;           // 203, 192, 168
constexpr int kContinueTint = 0xDC6539;       // 220, 101, 57
constexpr unsigned kCaptionColor = 0xF0E4CA;  // 240, 228, 202
constexpr float kRingScale = 2.0f;

float layoutDrop(int screenHeightType) {
    if (screenHeightType == 5) return 120;
    if (screenHeightType == 4) return 70;
    return 0;
}
}  // namespace

LevelUpPopup* LevelUpPopup::createPopup(BaseScene* scene) {
    return createAndInit(new (std::nothrow) LevelUpPopup(), scene);
}

float LevelUpPopup::fittedScale(const Label* label) {
    const float width = label ? label->getContentSize().width : 0;
    return width > kLevelNumberMaxWidth ? kLevelNumberMaxWidth / width : 1.0f;
}

bool LevelUpPopup::init(BaseScene* owner) {
    if (!CPopup::init(owner, visibleSize.width, visibleSize.height)) return false;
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

    // The scene-style back button below replaces the panel's close button.
    if (Node* close = getChildByName("close")) close->setVisible(false);
    addElements();
    startRingAnimation();
    return true;
}

void LevelUpPopup::add(Node* element, int z) {
    contentLayer->addChild(element, z);
    fadeOrder.emplace_back(element);
}

void LevelUpPopup::addElements() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float k = layoutDrop(screenHeightType);
    const float p = h * 0.78f - k - 180;  // the centre of the ring
    auto bindClick = [this](CButton* button, const std::string& name) {
        button->setOverStateScale(kPressedScale);
        button->addClickListener([this](Ref* sender) { onClick(sender); }, name);
    };
    auto addLabel = [this](const std::string& text, float size, Color3B color, Vec2 at) {
        if (CLabel* label = CLabel::create(text, size, kBoldFont)) {
            label->setColor(color);
            label->setPosition(at);
            add(label);
        }
    };

    if (CButton* back = CButton::create("back.png", kBackTint, TextureResType::Plist)) {
        back->setPosition(90, GameManager::getInstance()->getLayoutConfig().headerButtonY);
        bindClick(back, "close");
        add(back);
    }
    addLabel("Level Up!", 78, kTitleColor, {w * 0.5f, h * 0.88f - k});
    if (Sprite* icon = Sprite::createWithSpriteFrameName("infinity.png")) {
        icon->setColor(kOrange);
        icon->setPosition(w * 0.5f, h * 0.78f - k);
        icon->setScale(1.2f);
        add(icon);
    }
    addRing(w * 0.5f, p);

    LevelManager* levels = LevelManager::getInstance();
    addLabel("Score - " + std::to_string(levels->getScore(kGameModeEndless)), 40, kScoreColor, {w * 0.5f, p - 180});
    addLabel("Best - " + std::to_string(levels->getHighScore(kGameModeEndless)), 40, kScoreColor, {w * 0.5f, p - 240});

    if (CButton* leaderboard = CButton::create("btn_leaderboard.png", -1, TextureResType::Plist)) {
        leaderboard->setPosition(w * 0.5f, p - 440);
        leaderboard->setScale(0.84f);
        bindClick(leaderboard, "leaderboard");
        add(leaderboard);
    }
    if (CButton* next = CButton::create("round_rect_2.png", kContinueTint, TextureResType::Plist)) {
        next->setScale9Enabled(true);
        next->setContentSize({400, 105});
        next->addText("Continue", kCaptionColor, 38, kBoldFont, {0.5f, 0.5f}, {0.5f, 0.5f}, TextHAlignment::Center);
        next->setCascadeOpacityEnabled(true);
        next->setPosition(w * 0.5f, p - 590);
        bindClick(next, "continue");
        add(next);
    }
}

void LevelUpPopup::addRing(float x, float y) {
    if (Sprite* fill = Sprite::createWithSpriteFrameName(kRingFrame)) {
        fill->setColor(kOrange);
        ring = ProgressTimer::create(fill);
    }
    if (ring) {
        ring->setType(ProgressTimer::Type::Radial);
        ring->setPercentage(100);
        ring->setPosition(x, y);
        ring->setScale(kRingScale);
        add(ring, 1);
    }

    Sprite* back = Sprite::createWithSpriteFrameName(kRingFrame);
    if (!back) return;
    back->setColor(kRingBackColor);
    back->setPosition(x, y);
    back->setScale(kRingScale);
    back->setCascadeOpacityEnabled(true);
    add(back, 0);

    if (CLabel* caption = CLabel::create("Lvl", 20, kBoldFont)) {
        caption->setColor(kOrange);
        caption->setNormalizedPosition({0.5f, 0.66f});
        back->addChild(caption);
    }
    // The level before this one; it turns into the new level once the ring has drained.
    if (CLabel* number = CLabel::create(std::to_string(LevelManager::getInstance()->getLevel() - 1), 32, kBoldFont)) {
        number->setColor(kOrange);
        number->setNormalizedPosition({0.5f, 0.4f});
        number->setScale(fittedScale(number));
        back->addChild(number);
        levelNumber = number;
    }
}

void LevelUpPopup::startRingAnimation() {
    if (ring) {
        ring->runAction(Sequence::create(DelayTime::create(kRingDelay), ProgressTo::create(kRingDrain, 0)));
    }
    if (!levelNumber) return;
    Label* number = levelNumber;
    auto turnIntoNewLevel = CallFunc::create([number] {
        number->setString(std::to_string(LevelManager::getInstance()->getLevel()));
        // Grows back to the fitted scale, not to 1, so a long number still fits the ring.
        number->runAction(ScaleTo::create(kNumberFlip, fittedScale(number)));
    });
    number->runAction(Sequence::create(DelayTime::create(kRingDelay + kRingDrain), ScaleTo::create(kNumberFlip, 0),
                                       turnIntoNewLevel));
}

void LevelUpPopup::show() {
    if (isShown) return;
    SoundManager::getInstance()->playSound("levelup.mp3");
    isShown = true;

    std::vector<FiniteTimeAction*> fades;
    for (const RefPtr<Node>& element : fadeOrder) {
        element->setOpacity(0);
        element->setCascadeOpacityEnabled(true);
        fades.push_back(TargetedAction::create(element.get(), FadeIn::create(kElementFade)));
    }
    if (!fades.empty()) contentLayer->runAction(Sequence::create(fades));
    contentLayer->runAction(Sequence::create(DelayTime::create(kLayerFadeDelay), FadeIn::create(kLayerFade)));
    dimOverlay(kDimmedOpacity, kDimSeconds);
}

void LevelUpPopup::hide() {
    if (!isShown) return;
    runAction(Sequence::create(DelayTime::create(kExitDelay), CallFunc::create([this] { finishHide(); })));
    undimOverlay();
    isShown = false;
}

void LevelUpPopup::onClick(Ref* sender) {
    // Once leaving, the first way out chosen stands.
    if (!isShown) return;
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    clickedButtonName = node->getName();
    if (clickedButtonName == "leaderboard" || clickedButtonName == "continue" || clickedButtonName == "close") hide();
}

void LevelUpPopup::onNewCustomEvent(std::string) {}

void LevelUpPopup::onHide() {
    if (clickedButtonName == "leaderboard") PCShowLeaderboard();
}
