#include "game/play/GameScene.h"

#include <new>

#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "game/board/SticksCell.h"
#include "game/progress/GameManager.h"
#include "game/progress/SavedGame.h"
#include "game/progress/SoundManager.h"
#include "game/screens/GameOverPopup.h"
#include "game/ui/CLabel.h"

namespace {
constexpr const char* kBoldFont = "fonts/NunitoSans-Bold.ttf";
constexpr const char* kRegularFont = "fonts/NunitoSans-Regular.ttf";
constexpr engine::Color3B kTextColor{114, 108, 96};
constexpr float kModeValueX = 635;
// The level number must fit inside the badge's ring.
constexpr float kLevelNumMaxWidth = 78.5f;

CLabel* makeLabel(const std::string& text, float size, const char* font) {
    CLabel* label = CLabel::create(text, size, font);
    if (label) label->setColor(kTextColor);
    return label;
}
}  // namespace

GameScene* GameScene::createScene(int mode) { return engine::createAndInit(new (std::nothrow) GameScene(mode)); }

GameScene::GameScene(int mode) : gameMode(static_cast<GameMode>(mode)) {}

GameScene::~GameScene() = default;

bool GameScene::init() {
    if (!BaseScene::init()) return false;
    buildHeader();
    loadGameBoard();
    fillOptions();
    buildControlRow();
    return true;
}

void GameScene::onEnter() {
    BaseScene::onEnter();
    // A phone may kill a backgrounded app without another word, so the endless board is saved then.
    lifecycleHandle = GameManager::getInstance()->addLifecycleObserver([this] { onAppStopped(); }, nullptr);
    SoundManager::getInstance()->playSound("board_load.mp3");
}

void GameScene::onExit() {
    if (lifecycleHandle) {
        GameManager::getInstance()->removeLifecycleObserver(lifecycleHandle);
        lifecycleHandle = 0;
    }
    if (gameMode == kGameModeEndless) saveProgress();
    BaseScene::onExit();
}

void GameScene::onAppStopped() {
    if (gameMode == kGameModeEndless) saveProgress();
}

float GameScene::headerLineY() const { return headerButtonY - (visibleSize.height - headerHeight); }

float GameScene::jellyScale() const { return screenHeightType == 1 ? 0.9f : 1.0f; }

// The full header (back, crown, coins, mode icon) comes with the shell; the score is needed now.
void GameScene::buildHeader() {
    const float t = headerLineY();
    if (CLabel* score = makeLabel(std::to_string(LevelManager::getInstance()->getScore(gameMode)), 44, kBoldFont)) {
        score->setName("score");
        score->setPosition(visibleSize.width / 2, t);
        headerBar->addChild(score);
    }
}

// Hint buttons and the level badge come with the shell; the mode counter is needed now.
void GameScene::buildControlRow() {
    if (gameMode != kGameModeMoves && gameMode != kGameModeTimed) return;
    const bool timed = gameMode == kGameModeTimed;
    if (CLabel* title = makeLabel(timed ? "TIME" : "MOVES", 24, kRegularFont)) {
        title->setPosition(kModeValueX, controlRowY + 2);
        mainLayer->addChild(title);
    }
    if (CLabel* value = makeLabel(std::to_string(timed ? secondsLeft : movesLeft), 34, kBoldFont)) {
        value->setName("mode_value");
        value->setPosition(kModeValueX, controlRowY - 30);
        mainLayer->addChild(value);
    }
}

void GameScene::updateModeValue(int value) {
    if (auto* label = dynamic_cast<engine::Label*>(mainLayer->getChildByName("mode_value")))
        label->setString(std::to_string(value));
}

void GameScene::onClick(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    const std::string name = node ? node->getName() : std::string();
    if (name == "back") {
        onActionBack();
    } else if (name == "rainbow_hint") {
        useMagicHint();
    } else if (name == "grenade_hint") {
        setGrenadeHintEnbaled(true);
    } else if (name == "grenade_hint_exit") {
        SoundManager::getInstance()->playSound("click.mp3");
        setGrenadeHintEnbaled(false);
    } else {
        BaseScene::onClick(sender);
    }
}

void GameScene::onNewCustomEvent(std::string name) {
    engine::Label* label = nullptr;
    std::string text;
    if (name == GameManager::kNotifCoinsChanged) {
        label = dynamic_cast<engine::Label*>(headerBar->getChildByName("coin"));
        text = std::to_string(GameManager::getInstance()->getCoins());
    } else if (name == GameManager::kNotifNewHighScore) {
        label = dynamic_cast<engine::Label*>(headerBar->getChildByName("high_score"));
        text = std::to_string(LevelManager::getInstance()->getHighScore(gameMode));
    }
    if (label) label->setString(text);
}

void GameScene::onBackButtonPressed() { onActionBack(); }

// Seam: going home (endless) and the leave popup (moves, timed) come with the shell.
void GameScene::onActionBack() {
    SoundManager::getInstance()->playSound("click.mp3");
    for (const auto& cell : cells) {
        if (cell->isGrenadeArmed) {
            setGrenadeHintEnbaled(false);
            return;
        }
    }
}

void GameScene::updateTime(float) {
    const int v = secondsLeft;
    secondsLeft = v - 1;
    if (v > 0) updateModeValue(secondsLeft);
    if (secondsLeft < 1) {
        unschedule(kUpdateTimeKey);
        checkGameOver(0);
    }
}

void GameScene::handleXPIncreased() {
    LevelManager* levels = LevelManager::getInstance();
    levels->incrXP();
    auto* progress = dynamic_cast<engine::ProgressTimer*>(mainLayer->findChildByNameRecursive("progress"));
    const int x = levels->getLevelXP();
    const int m = LevelManager::getMaxLevelXP(levels->getLevel());
    if (x > m) {
        levels->setLevel(levels->getLevel() + 1);
        levels->setLevelXP(0);
        if (auto* levelNum = dynamic_cast<engine::Label*>(mainLayer->findChildByNameRecursive("level_num"))) {
            levelNum->setString(std::to_string(levels->getLevel()));
            const float width = levelNum->getContentSize().width;
            if (width > kLevelNumMaxWidth) levelNum->setScale(kLevelNumMaxWidth / width);
        }
        if (progress) {
            progress->stopAllActions();
            progress->setPercentage(0);
        }
        showLevelUp();
    } else if (progress && m > 0) {
        progress->runAction(engine::ProgressTo::create(0.1f, static_cast<float>(x * 100 / m)));
    }
}

void GameScene::showGameOver(int score, const std::string& reason) {
    gameOverReason = reason;
    if (GameOverPopup* popup = GameOverPopup::createPopup(this, gameMode, score, reason)) popup->show();
}

// Seam: the level-up popup comes with the shell.
void GameScene::showLevelUp() {}

// Seams: the hints come with their buttons.
void GameScene::useMagicHint() {}
void GameScene::setGrenadeHintEnbaled(bool enabled) {
    if (enabled) return;
    for (const auto& cell : cells) cell->setGrenadeEnabled(false);
}
void GameScene::useGrenadeHint(SticksCell*) {}
