#include "game/play/GameScene.h"

#include <new>

#include "engine/Random.h"
#include "game/board/SticksCell.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/progress/SavedGame.h"
#include "game/progress/ScreenShape.h"
#include "game/progress/SoundManager.h"

GameScene* GameScene::createScene(int mode) { return engine::createAndInit(new (std::nothrow) GameScene(mode)); }

GameScene::GameScene(int mode)
    : gameMode(static_cast<GameMode>(mode)),
      recorder(mode, 0),
      movesLeft(recorder.state().movesLeft),
      secondsLeft(recorder.state().secondsLeft) {}

GameScene::~GameScene() = default;

bool GameScene::init() {
    if (!BaseScene::init()) return false;
    LevelManager* levels = LevelManager::getInstance();
    // A game abandoned through the leave popup must not hand its points to the next one.
    if (gameMode != kGameModeEndless) levels->setScore(gameMode, 0);
    // Each game deals from a seed of its own, which its record keeps. Drawn from the shared
    // generator unless one was asked for, so a run with a fixed seed stays the same run.
    const bool endless = gameMode == kGameModeEndless;
    const bool resumed = endless && levels->getScore(gameMode) != 0;
    GameManager* manager = GameManager::getInstance();
    // A fresh game may be ranked: the platform side hands over a ticket's seed if it holds one.
    if (!resumed && !manager->hasNextGameSeed()) PCStartGame(gameMode);
    const std::optional<uint32_t> asked = manager->takeNextGameSeed();
    const uint32_t seed = asked ? *asked : engine::Random::generator().next();
    engine::Random::seed(seed);
    recorder = model::GameRecorder(gameMode, seed, endless ? levels->getCurGameXP() : 0);
    if (resumed) {
        recorder.state().score = levels->getScore(gameMode);
        resumeRecordHere();
    }
    buildHeader();
    loadGameBoard();
    fillOptions();
    buildControlRow();
    return true;
}

void GameScene::onEnter() {
    BaseScene::onEnter();
    // A phone may kill a backgrounded app without another word, so the endless board is saved then.
    lifecycleHandle =
        GameManager::getInstance()->addLifecycleObserver([this] { onAppStopped(); }, [this] { onAppResumed(); });
    // Game time is counted in the scene's own frames, beside its timers.
    scheduleUpdate();
    SoundManager::getInstance()->playSound("board_load.mp3");
    askForRating();
}

void GameScene::update(float) { ++frame; }

void GameScene::onExit() {
    if (lifecycleHandle) {
        GameManager::getInstance()->removeLifecycleObserver(lifecycleHandle);
        lifecycleHandle = 0;
    }
    // The scene ends (back, leaving, the window closing): points still flying belong to the score.
    settleScore();
    if (gameMode == kGameModeEndless) saveProgress();
    finishRecord();
    BaseScene::onExit();
}

void GameScene::onAppStopped() {
    recorder.note(frame, model::EventKind::Background);
    if (gameMode != kGameModeEndless || gameOverShown) return;
    // Saved as if left, with the points in flight counted: a phone may never bring the app back.
    // The flights keep their own time and land on the same total.
    LevelManager* levels = LevelManager::getInstance();
    scoreStoredEarly = getGame().total();
    if (levels->getScore(gameMode) < scoreStoredEarly) levels->setScore(gameMode, scoreStoredEarly);
    saveProgress();
}

void GameScene::onAppResumed() { recorder.note(frame, model::EventKind::Foreground); }

float GameScene::headerLineY() const { return headerButtonY - (visibleSize.height - headerHeight); }

float GameScene::jellyScale() const { return screenShapeFor(screenHeightType).pieceScale; }
