/*
 * Builds the popup for an ended game and decides where the player goes when it closes. The
 * constructor stores mode, score and reason; init has the base class set up the content layer
 * first, because addElements puts its labels, icon and buttons there. The clicked button's name
 * links the two ends: onHide reads it to choose between the leaderboard and a new home scene.
 */
#include "game/screens/GameOverPopup.h"

#include <new>

#include "engine/Sprite.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/screens/BaseScene.h"
#include "game/screens/HomeScene.h"
#include "game/ui/CLabel.h"
#include "game/ui/GameFonts.h"

using namespace engine;

namespace {
constexpr Color3B kHeadlineColor{220, 101, 57};
constexpr Color3B kScoreColor{239, 218, 185};
constexpr Color3B kModeIconColor{224, 123, 0};
}  // namespace

GameOverPopup::GameOverPopup(GameMode mode, int score, std::string reason)
    : FullScreenPopup("gameover.mp3"), mode(mode), score(score), reason(std::move(reason)) {}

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

bool GameOverPopup::init(BaseScene* owner) {
    if (!initFullScreen(owner)) return false;
    addElements();
    return true;
}

void GameOverPopup::addElements() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float k = layoutDrop(screenHeightType);
    // The score, best score and buttons hang from the icon's centre: with h = 1280 and k = 0, j is
    // 960, so they sit at 840, 760, 510 and 360.
    const float j = h * 0.75f - k;

    // The order of the blocks from here on is the order of the fade-in.
    addBackButton();
    if (CLabel* headline = CLabel::create(reason, 78, kBoldFont)) {
        headline->setColor(kHeadlineColor);
        headline->setPosition(w * 0.5f, h * 0.88f - k);
        addElement(headline);
    }
    if (Sprite* icon = Sprite::createWithSpriteFrameName(modeIconFrame(mode))) {
        icon->setColor(kModeIconColor);
        icon->setPosition(w * 0.5f, j);
        icon->setScale(1.2f);
        addElement(icon);
    }
    if (CLabel* scoreLabel = CLabel::create("Score - " + std::to_string(score), 50, kRegularFont)) {
        scoreLabel->setColor(kScoreColor);
        scoreLabel->setPosition(w * 0.5f, j - 120);
        addElement(scoreLabel);
    }
    // Read once while the popup is built, so a new record has to be stored before createPopup to
    // show up here.
    const int best = LevelManager::getInstance()->getHighScore(mode);
    if (CLabel* bestLabel = CLabel::create("Best - " + std::to_string(best), 40, kBoldFont)) {
        bestLabel->setColor(kScoreColor);
        bestLabel->setPosition(w * 0.5f, j - 200);
        addElement(bestLabel);
    }
    addLeaderboardButton({w * 0.5f, j - 450});
    addContinueButton({w * 0.5f, j - 600}, 36);
}

void GameOverPopup::onHide() {
    if (clickedButtonName == "leaderboard") {
        PCShowLeaderboard();
        return;
    }
    GameManager::getInstance()->loadScene(HomeScene::createScene(), false);
}
