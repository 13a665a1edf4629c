// Ending a game: the stuck board, the moves and time limits, what is kept of the scores and of
// the saved endless game.
#include <gtest/gtest.h>

#include <new>

#include "game/progress/SavedGame.h"
#include "scenario/PlayFixture.h"

namespace {

// Lets a test set the limits without playing 150 moves.
class ProbeScene : public GameScene {
public:
    static ProbeScene* create(int mode) { return engine::createAndInit(new (std::nothrow) ProbeScene(mode)); }
    void setMovesLeft(int moves) { movesLeft = moves; }
    void showGameOver(int score, const std::string& reason) override {
        ++shown;
        shownScore = score;
        GameScene::showGameOver(score, reason);
    }
    int shown = 0;
    int shownScore = -1;

protected:
    explicit ProbeScene(int mode) : GameScene(mode) {}
};

class GameOverTest : public PlayFixture {
protected:
    ProbeScene* startProbe(int mode) {
        ProbeScene* created = ProbeScene::create(mode);
        runScene(created);
        scene = created;
        runSeconds(1.1);
        return created;
    }
    ProbeScene* probe() const { return static_cast<ProbeScene*>(scene); }

    // Every cell holds one stick and no two cells of a column or diagonal share a colour, so the
    // board is stuck once row 0 is stuck and the pieces (four sticks each) fit no cell.
    void putStuckBoard(const std::vector<std::string>& topRow) {
        putBoard({topRow[0], topRow[1], topRow[2], R"([{"a":0,"c":0}])", R"([{"a":0,"c":1}])", R"([{"a":0,"c":2}])",
                  R"([{"a":0,"c":3}])", R"([{"a":0,"c":4}])", R"([{"a":0,"c":5}])"});
        const char* full = R"([{"a":0,"c":6},{"a":1,"c":6},{"a":2,"c":6},{"a":3,"c":6}])";
        offer(0, full);
        offer(1, full);
    }

    std::string savedEndlessGame() const { return LevelManager::getInstance()->getProgress(); }
};

TEST_F(GameOverTest, TheSceneAsksTheBoardsRulesWithItsOwnPieces) {
    startGame(kGameModeMoves);
    putStuckBoard({R"([{"a":0,"c":6}])", R"([{"a":0,"c":3}])", R"([{"a":0,"c":1}])"});
    EXPECT_EQ(scene->isGameOver(), std::make_pair(true, std::string("No Moves!")));
    offer(1, R"([{"a":1,"c":2},{"a":2,"c":2},{"a":3,"c":2}])");  // fits every cell, turned
    EXPECT_EQ(scene->isGameOver(), std::make_pair(false, std::string()));
}

TEST_F(GameOverTest, AStuckBoardEndsTheGameHalfASecondAfterTheLastTurn) {
    ProbeScene* game = startProbe(kGameModeMoves);
    putStuckBoard({R"([{"a":0,"c":6}])", R"([{"a":0,"c":3}])", R"([{"a":0,"c":1}])"});
    game->restoreScore(70);
    tap(worldOf(cell(4)));  // turning a cell does not unstick this board
    runSeconds(0.4);
    EXPECT_EQ(game->shown, 0);
    runSeconds(0.2);
    EXPECT_EQ(game->shown, 1);
    EXPECT_TRUE(game->isGameOverShown());
    EXPECT_EQ(game->getGameOverReason(), "No Moves!");
    EXPECT_EQ(game->shownScore, 70);
    EXPECT_EQ(LevelManager::getInstance()->getScore(kGameModeMoves), 0) << "a moves score starts again at 0";

    // A later check neither reads nor resets anything again.
    LevelManager::getInstance()->setScore(kGameModeMoves, 30);
    game->checkGameOver(0);
    tap(worldOf(cell(4)));
    runSeconds(0.6);
    EXPECT_EQ(game->shown, 1);
    EXPECT_EQ(LevelManager::getInstance()->getScore(kGameModeMoves), 30);
}

TEST_F(GameOverTest, TheLastMoveEndsAMovesGameEvenWithMovesOnTheBoard) {
    ProbeScene* game = startProbe(kGameModeMoves);
    game->setMovesLeft(1);
    tap(worldOf(cell(0)));
    EXPECT_EQ(game->getMovesLeft(), 0);
    runSeconds(0.6);
    EXPECT_EQ(game->shown, 1);
    EXPECT_EQ(game->getGameOverReason(), "No Moves!");
}

// Every move restarts the pending end check; moves made in quick succession must not carry a
// moves game past its limit.
TEST_F(GameOverTest, AMovesGameWithNoMoveLeftTakesNoFurtherTapOrPlacement) {
    ProbeScene* game = startProbe(kGameModeMoves);
    game->setMovesLeft(1);
    putSticks(0, R"([{"a":0,"c":1}])");
    tap(worldOf(cell(4)));
    ASSERT_EQ(game->getMovesLeft(), 0);
    runSeconds(0.2);

    tap(worldOf(cell(0)));
    EXPECT_EQ(cell(0)->getStickColor(0), 1) << "the cell did not turn";
    dropOnCell(0, 8);
    EXPECT_TRUE(cell(8)->isEmpty()) << "the piece did not land";
    EXPECT_EQ(game->getMovesLeft(), 0);
    EXPECT_EQ(labelText("mode_value"), "0");

    runSeconds(0.35);  // 0.5 s after the last move that counted
    EXPECT_EQ(game->shown, 1);
    EXPECT_EQ(game->getGameOverReason(), "No Moves!");
}

TEST_F(GameOverTest, ATimedGameEndsAtOnceWhenTheTimeIsOut) {
    ProbeScene* game = startProbe(kGameModeTimed);
    runSeconds(147.8);  // 148.9 s since the start
    EXPECT_EQ(game->shown, 0);
    EXPECT_EQ(labelText("mode_value"), "2");
    runSeconds(1.2);
    EXPECT_EQ(game->shown, 1);
    EXPECT_EQ(game->getGameOverReason(), "Time Out!");
    EXPECT_EQ(game->getSecondsLeft(), 0);
    EXPECT_EQ(labelText("mode_value"), "0");
    EXPECT_FALSE(game->isScheduled(GameScene::kUpdateTimeKey));
}

TEST_F(GameOverTest, PointsStillFlyingWhenTheTimeRunsOutCountForThisGameOnly) {
    ProbeScene* game = startProbe(kGameModeTimed);
    runSeconds(148.5);  // 0.4 s of time left
    putSticks(0, R"([{"a":2,"c":3}])");
    putSticks(1, R"([{"a":2,"c":3}])");
    offer(0, R"([{"a":2,"c":3}])");
    dropOnCell(0, 2);
    runSeconds(2);
    ASSERT_EQ(game->shown, 1);
    EXPECT_EQ(game->shownScore, 10);
    EXPECT_EQ(LevelManager::getInstance()->getHighScore(kGameModeTimed), 10);
    EXPECT_EQ(LevelManager::getInstance()->getScore(kGameModeTimed), 0) << "nothing leaks into the next game";
}

TEST_F(GameOverTest, AnEndlessGameThatEndsForgetsItsSavedBoardAndScore) {
    LevelManager::getInstance()->setProgress(R"({"cells":[],"options":[]})");
    LevelManager::getInstance()->setScore(kGameModeEndless, 90);
    LevelManager::getInstance()->setCurGameXP(12);
    ProbeScene* game = startProbe(kGameModeEndless);
    putStuckBoard({R"([{"a":0,"c":6}])", R"([{"a":0,"c":3}])", R"([{"a":0,"c":1}])"});
    game->checkGameOver(0);
    ASSERT_EQ(game->shown, 1);
    EXPECT_EQ(game->shownScore, 90);
    EXPECT_EQ(savedEndlessGame(), "");
    EXPECT_EQ(LevelManager::getInstance()->getScore(kGameModeEndless), 0);
    EXPECT_EQ(LevelManager::getInstance()->getCurGameXP(), 0);

    // Leaving after the end saves nothing, so the next endless game starts fresh.
    runScene(engine::Scene::create());
    EXPECT_EQ(savedEndlessGame(), "");
}

TEST_F(GameOverTest, FinishingAMovesGameKeepsTheSavedEndlessGame) {
    const std::string saved = R"({"cells":[[{"a":2,"c":3}],[],[],[],[],[],[],[],[]],"options":[]})";
    LevelManager::getInstance()->setProgress(saved);
    LevelManager::getInstance()->setScore(kGameModeEndless, 90);
    LevelManager::getInstance()->setCurGameXP(12);
    ProbeScene* game = startProbe(kGameModeMoves);
    game->setMovesLeft(1);
    tap(worldOf(cell(0)));
    runSeconds(0.6);
    ASSERT_EQ(game->shown, 1);
    EXPECT_EQ(savedEndlessGame(), saved);
    EXPECT_EQ(LevelManager::getInstance()->getScore(kGameModeEndless), 90);
    EXPECT_EQ(LevelManager::getInstance()->getCurGameXP(), 12);

    startGame(kGameModeEndless);
    EXPECT_EQ(cell(0)->getStickColor(2), 3);
}

}  // namespace
