#include "game/play/GameScene.h"

#include <new>

#include "game/board/SticksCell.h"
#include "game/progress/GameManager.h"
#include "game/progress/SavedGame.h"
#include "game/progress/ScreenShape.h"
#include "game/progress/SoundManager.h"

GameScene* GameScene::createScene(int mode) { return engine::createAndInit(new (std::nothrow) GameScene(mode)); }

GameScene::GameScene(int mode) : gameMode(static_cast<GameMode>(mode)) {}

GameScene::~GameScene() = default;

bool GameScene::init() {
    if (!BaseScene::init()) return false;
    // A game abandoned through the leave popup must not hand its points to the next one.
    if (gameMode != kGameModeEndless) LevelManager::getInstance()->setScore(gameMode, 0);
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
    askForRating();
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

float GameScene::jellyScale() const { return screenShapeFor(screenHeightType).pieceScale; }
