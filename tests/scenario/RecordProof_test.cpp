// The proof that a record is the game: the bot plays the real scene through touches, and the
// replay of each game's record on the plain model gives the scene's score and final board
// exactly. A handful of seeds here; autoplay_soak --records replays hundreds.
#include <gtest/gtest.h>

#include <vector>

#include "ScreensFixture.h"
#include "scenario/PlayFixture.h"
#include "game/board/SticksCell.h"
#include "game/model/Replay.h"
#include "game/model/Schedule.h"
#include "game/play/GameScene.h"
#include "game/progress/GameRecords.h"
#include "game/screens/HomeScene.h"
#include "tools/autoplay/Bot.h"
#include "tools/autoplay/RecordCheck.h"
#include "tools/autoplay/SceneQueries.h"

namespace {

constexpr uint64_t kFrameLimit = 60ull * 60 * 60;

class RecordProofTest : public screenstest::ScreensFixture {};

struct Checked {
    int games = 0;
    int scored = 0;
};

void checkGame(const GameScene& scene, Checked& checked) {
    EXPECT_EQ(autoplay::checkSceneRecord(scene), "");
    ++checked.games;
    checked.scored += scene.getGame().score > 0;
}

TEST_F(RecordProofTest, BotGamesThroughTheSceneReplayToTheirScoreAndBoard) {
    // Each seed plays one game of each mode in turn.
    const uint32_t seeds[] = {3, 1234, 4000000001u};
    for (uint32_t seed : seeds) {
        SCOPED_TRACE("bot seed " + std::to_string(seed));
        TearDown();
        SetUp();
        ASSERT_TRUE(launchToHome());
        autoplay::BotOptions options;
        options.seed = seed;
        options.gameSeedBase = seed;
        options.endlessMoveBudget = 30;
        options.hintChance = 0.08;
        autoplay::Bot bot(headless().loop(), options);
        Checked checked;
        bot.setGameEndObserver([&](const autoplay::GameRecord&) {
            if (const GameScene* scene = autoplay::runningGameScene()) checkGame(*scene, checked);
        });
        for (uint64_t f = 0; checked.games < 3 && f < kFrameLimit; ++f) bot.step();
        EXPECT_EQ(checked.games, 3);
        EXPECT_GT(checked.scored, 0);
        // Each game also left its record in the data folder.
        EXPECT_GE(listGameRecords(dataDir()).size(), 3u);
    }
}

class RecordTimingTest : public PlayFixture {};

// The countdown and the end check run on the scene's scheduler; the replay runs them from the
// record's frames. A timed game left to its clock ends at the same frame in both.
TEST_F(RecordTimingTest, ATimedGameRunsOutAtTheFrameTheReplayComputes) {
    startGame(kGameModeTimed);
    tap(worldOf(cell(4)));
    runSeconds(2);
    dropOnCell(0, 4);
    runSeconds(150);
    ASSERT_TRUE(scene->isGameOverShown());
    ASSERT_EQ(scene->getGameOverReason(), "Time Out!");
    const model::ReplayResult result = model::replayRecord(model::writeRecord(scene->getRecord()));
    EXPECT_TRUE(result.consistent) << result.error;
    EXPECT_EQ(result.reason, "Time Out!");
    EXPECT_EQ(result.frames, model::kTimedEndFrame);
}

}  // namespace
