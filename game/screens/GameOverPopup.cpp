#include "game/screens/GameOverPopup.h"

#include <new>
#include <vector>

#include "engine/Actions.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/progress/SoundManager.h"
#include "game/screens/BaseScene.h"
#include "game/screens/HomeScene.h"
#include "game/ui/CButton.h"
#include "game/ui/CLabel.h"

using namespace engine;

namespace {
constexpr uint8_t kDimmedOpacity = 230;
constexpr float kDimSeconds = 0.6f;
constexpr float kPressedScale = 1.05f;
constexpr const char* kBoldFont = "fonts/NunitoSans-Bold.ttf";
constexpr const char* kRegularFont = "fonts/NunitoSans-Regular.ttf";
constexpr Color3B kHeadlineColor{220, 101, 57};
constexpr Color3B kScoreColor{239, 218, 185};
constexpr Color3B kModeIconColor{224, 123, 0};
constexpr int kBackTint = 0xCBC0A8;      // 203, 192, 168
constexpr int kContinueTint = 0xDC6539;  // 220, 101, 57
constexpr unsigned kCaptionColor = 0xF0E4CA;  // 240, 228, 202
}  // namespace

GameOverPopup::GameOverPopup(GameMode mode, int score, std::string reason)
    : mode(mode), score(score), reason(std::move(reason)) {}

GameOverPopup* GameOverPopup::createPopup(BaseScene* scene, GameMode mode, int score, std::string reason) {
    return createAndInit(new (std::nothrow) GameOverPopup(mode, score, std::move(reason)), scene);
}

const char* GameOverPopup::modeIconFrame(GameMode mode) {
    switch (mode) {
        case kGameModeMoves: return "hash.png";
        case kGameModeTimed: return "clock.png";
        default: return "infinity.png";
    }
}

float GameOverPopup::layoutDrop(int screenHeightType) {
    if (screenHeightType == 5) return 120;
    if (screenHeightType == 4) return 70;
    return 0;
}

bool GameOverPopup::init(BaseScene* owner) {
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
    return true;
}

void GameOverPopup::addElements() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float k = layoutDrop(screenHeightType);
    const float j = h * 0.75f - k;
    auto bindClick = [this](CButton* button, const std::string& name) {
        button->setOverStateScale(kPressedScale);
        button->addClickListener([this](Ref* sender) { onClick(sender); }, name);
    };

    if (CButton* back = CButton::create("back.png", kBackTint, TextureResType::Plist)) {
        back->setPosition(90, GameManager::getInstance()->getLayoutConfig().headerButtonY);
        bindClick(back, "close");
        contentLayer->addChild(back);
    }
    if (CLabel* headline = CLabel::create(reason, 78, kBoldFont)) {
        headline->setColor(kHeadlineColor);
        headline->setPosition(w * 0.5f, h * 0.88f - k);
        contentLayer->addChild(headline);
    }
    if (Sprite* icon = Sprite::createWithSpriteFrameName(modeIconFrame(mode))) {
        icon->setColor(kModeIconColor);
        icon->setPosition(w * 0.5f, j);
        icon->setScale(1.2f);
        contentLayer->addChild(icon);
    }
    if (CLabel* scoreLabel = CLabel::create("Score - " + std::to_string(score), 50, kRegularFont)) {
        scoreLabel->setColor(kScoreColor);
        scoreLabel->setPosition(w * 0.5f, j - 120);
        contentLayer->addChild(scoreLabel);
    }
    const int best = LevelManager::getInstance()->getHighScore(mode);
    if (CLabel* bestLabel = CLabel::create("Best - " + std::to_string(best), 40, kBoldFont)) {
        bestLabel->setColor(kScoreColor);
        bestLabel->setPosition(w * 0.5f, j - 200);
        contentLayer->addChild(bestLabel);
    }
    if (CButton* leaderboard = CButton::create("btn_leaderboard.png", -1, TextureResType::Plist)) {
        leaderboard->setPosition(w * 0.5f, j - 450);
        leaderboard->setScale(0.84f);
        bindClick(leaderboard, "leaderboard");
        contentLayer->addChild(leaderboard);
    }
    if (CButton* next = CButton::create("round_rect_2.png", kContinueTint, TextureResType::Plist)) {
        next->setScale9Enabled(true);
        next->setContentSize({400, 105});
        next->addText("Continue", kCaptionColor, 36, kBoldFont, {0.5f, 0.5f}, {0.5f, 0.5f}, TextHAlignment::Center);
        next->setCascadeOpacityEnabled(true);
        next->setPosition(w * 0.5f, j - 600);
        bindClick(next, "continue");
        contentLayer->addChild(next);
    }
}

void GameOverPopup::show() {
    if (isShown) return;
    SoundManager::getInstance()->playSound("gameover.mp3");
    isShown = true;

    std::vector<FiniteTimeAction*> fades;
    for (Node* child : contentLayer->getChildren()) {
        child->setOpacity(0);
        child->setCascadeOpacityEnabled(true);
        fades.push_back(TargetedAction::create(child, FadeIn::create(kElementFade)));
    }
    if (!fades.empty()) contentLayer->runAction(Sequence::create(fades));
    contentLayer->runAction(Sequence::create(DelayTime::create(kLayerFadeDelay), FadeIn::create(kLayerFade)));
    dimOverlay(kDimmedOpacity, kDimSeconds);
}

void GameOverPopup::hide() {
    if (!isShown) return;
    runAction(Sequence::create(DelayTime::create(kExitDelay), CallFunc::create([this] { finishHide(); })));
    undimOverlay();
    isShown = false;
}

void GameOverPopup::onClick(Ref* sender) {
    // Once leaving, the first way out chosen stands: a second tap must not change where it goes.
    if (!isShown) return;
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    clickedButtonName = node->getName();
    if (clickedButtonName == "leaderboard" || clickedButtonName == "continue" || clickedButtonName == "close") hide();
}

void GameOverPopup::onNewCustomEvent(std::string) {}

void GameOverPopup::onHide() {
    if (clickedButtonName == "leaderboard") {
        PCShowLeaderboard();
        return;
    }
    GameManager::getInstance()->loadScene(HomeScene::createScene(), false);
}
