// A short soak: the bot plays the real game through touches, round all three modes, and what it
// leaves behind must be consistent. The long soak is the autoplay_soak program.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/KeyValueStore.h"
#include "game/screens/HomeScene.h"
#include "tools/autoplay/Bot.h"
#include "tools/autoplay/StoreCheck.h"

namespace {

constexpr uint64_t kMoves = 300;
// Far more game time than 300 moves need, popups and game ends included.
constexpr uint64_t kFrameLimit = 60ull * 60 * 30;

class SoakTest : public screenstest::ScreensFixture {
protected:

    autoplay::BotOptions botOptions(uint32_t seed) const {
        autoplay::BotOptions options;
        options.seed = seed;
        options.gameSeedBase = seed * 1000 + 1;
        // Short endless games, so the run gets round to the other modes.
        options.endlessMoveBudget = 40;
        options.hintChance = 0.08;
        options.videoChance = 0.1;
        return options;
    }
};

TEST_F(SoakTest, ThreeHundredMovesRoundTheModesLeaveAConsistentStore) {
    ASSERT_TRUE(launchToHome());
    autoplay::Bot bot(headless().loop(), botOptions(7));
    ASSERT_TRUE(bot.playMoves(kMoves, kFrameLimit)) << bot.summary();
    const autoplay::BotStats& stats = bot.stats();
    SCOPED_TRACE(bot.summary());
    for (const std::string& anomaly : stats.anomalies) ADD_FAILURE() << anomaly;

    EXPECT_EQ(stats.moves, kMoves);
    EXPECT_EQ(stats.misdrops, 0u) << "a drag did not bring the piece over the cell it aimed at";
    EXPECT_EQ(stats.unexpectedBoards, 0u) << "a cell did not hold what the move should have left";
    EXPECT_EQ(stats.hintsMisfired, 0u);
    EXPECT_EQ(stats.stalls, 0u);
    EXPECT_GT(stats.linesCleared, 0u);
    EXPECT_GT(stats.magicHints + stats.grenades, 0u);
    EXPECT_GT(stats.videosWatched, 0u);
    for (int mode = 1; mode <= 3; ++mode) EXPECT_GE(stats.gamesStarted[mode], 1u) << "mode " << mode;
    EXPECT_GE(stats.gamesFinished[1], 1u);
    EXPECT_GE(stats.gamesFinished[2], 1u);
    EXPECT_GE(stats.lowestCoinsSeen, 0);

    const std::vector<std::string> problems =
        autoplay::checkStoreReadsBack(engine::KeyValueStore::getInstance()->getPath(), stats);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST_F(SoakTest, TheSameSeedsPlayTheSameGames) {
    auto playOnce = [&] {
        EXPECT_TRUE(launchToHome());
        autoplay::Bot bot(headless().loop(), botOptions(11));
        EXPECT_TRUE(bot.playMoves(120, kFrameLimit));
        return std::make_pair(bot.summary(), engine::KeyValueStore::getInstance()->allValues());
    };
    const auto first = playOnce();
    // A fresh engine, data directory and singletons, as for a test of its own.
    TearDown();
    SetUp();
    const auto second = playOnce();
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

}  // namespace
