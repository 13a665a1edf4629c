/*
 * Checks the level, XP, scores and saved endless game that LevelManager keeps in the key-value
 * store, and how much XP fills a level. Stored values are read when asked for, so a test can
 * change a key directly, or drop the store, and see the effect through a LevelManager that is
 * still alive. The current score of the moves and timed modes is different: it lives in memory and
 * goes with the instance. A score that beats the stored best also goes out as a platform report
 * and a notification, which SetScoreTest follows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/KeyValueStore.h"
#include "game/progress/GameManager.h"
#include "game/progress/LevelManager.h"
#include "support/GameFixture.h"

using testsupport::GameFixture;
using testsupport::NotificationRecorder;
using engine::KeyValueStore;

namespace {

class LevelManagerTest : public GameFixture {
protected:
    // Fetched anew on each call, since tests destroy the store halfway through and a kept pointer
    // would dangle.
    engine::KeyValueStore* store() { return engine::KeyValueStore::getInstance(); }
};

// What a damaged or edited store may hold reads as the nearest value the game can have.
TEST_F(LevelManagerTest, StoredValuesOutOfRangeOrOfTheWrongKindReadInRange) {
    auto* levels = LevelManager::getInstance();
    auto* game = GameManager::getInstance();
    struct Case {
        const char* key;
        engine::KeyValueStore::Value stored;
        std::function<int()> read;
        int expected;
    };
    // A number out of range reads as the nearest bound, so -5 coins are 0, while a value of the
    // wrong kind reads as the default, so "lots" is 1000 coins. Text is not converted either:
    // level "7" reads as 1, not 7.
    const Case cases[] = {
        {"coins", -5, [&] { return game->getCoins(); }, 0},
        {"coins", std::string("lots"), [&] { return game->getCoins(); }, 1000},
        {"endless_score", std::numeric_limits<int>::min(), [&] { return levels->getScore(kGameModeEndless); }, 0},
        {"moves_high_score", -3, [&] { return levels->getHighScore(kGameModeMoves); }, 0},
        {"level", -7, [&] { return levels->getLevel(); }, 1},
        {"level", 0, [&] { return levels->getLevel(); }, 1},
        {"level", std::string("7"), [&] { return levels->getLevel(); }, 1},
        {"lvl_xp", -1, [&] { return levels->getLevelXP(); }, 0},
        {"game_xp", -40, [&] { return levels->getCurGameXP(); }, 0},
        {"level", 12, [&] { return levels->getLevel(); }, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KeyValueStore::destroyInstance();  // each store tells of a key once
        if (const int* i = std::get_if<int>(&c.stored)) store()->setIntegerForKey(c.key, *i);
        else store()->setStringForKey(c.key, std::get<std::string>(c.stored));
        // Cleared after the write, so that only lines logged by the two reads are counted.
        headless().clearLogLines();
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(c.read(), c.expected);
        // Two reads of a bad value log one line between them, and a good value logs none. The good
        // row is recognised by its expected 12, so another row with a valid value needs this
        // condition widened.
        EXPECT_EQ(logLines().size(), c.expected == 12 ? 0u : 1u) << ::testing::PrintToString(logLines());
    }
}

TEST_F(LevelManagerTest, FreshInstallDefaults) {
    auto* levels = LevelManager::getInstance();
    EXPECT_EQ(levels->getLevel(), 1);
    EXPECT_EQ(levels->getLevelXP(), 0);
    EXPECT_EQ(levels->getCurGameXP(), 0);
    EXPECT_EQ(levels->getProgress(), "");
    for (GameMode mode : {kGameModeEndless, kGameModeMoves, kGameModeTimed}) {
        EXPECT_EQ(levels->getHighScore(mode), 0) << mode;
        EXPECT_EQ(levels->getScore(mode), 0) << mode;
    }
    // None of the reads above may leave its default behind in the store.
    EXPECT_TRUE(store()->allValues().empty());
}

TEST_F(LevelManagerTest, MaxLevelXPTable) {
    // The growth flattens: level 2 needs 12 XP more than level 1, but the fifty levels from 50 to
    // 100 add only 20 together.
    const std::vector<std::pair<int, int>> table = {
        {1, 27}, {2, 39}, {3, 47}, {4, 53}, {5, 59}, {6, 63}, {7, 67},
        {8, 70}, {9, 73}, {10, 76}, {20, 95}, {50, 120}, {100, 140},
    };
    for (auto [level, xp] : table) EXPECT_EQ(LevelManager::getMaxLevelXP(level), xp) << "level " << level;
}

TEST_F(LevelManagerTest, MaxLevelXPOfACorruptLevelIsTheFirstLevelsSize) {
    // A stored level below 1 cannot come from play; log2 of zero or less has no integer value.
    for (int level : {0, -1, -1000}) EXPECT_EQ(LevelManager::getMaxLevelXP(level), 27) << "level " << level;
    // A level close to the int limit must still give a larger size than level 100; a result that
    // wrapped round to a negative number would fail here.
    EXPECT_GT(LevelManager::getMaxLevelXP(2'000'000'000), LevelManager::getMaxLevelXP(100));
}

// One attempt at a best score. isNewBest decides whether the store, the platform and the listeners
// must all hear of it, or none of them.
struct ScoreCase {
    GameMode mode;
    int storedBest;
    int score;
    bool isNewBest;
};

class SetScoreTest : public LevelManagerTest, public ::testing::WithParamInterface<ScoreCase> {};

// The tests write the old best straight into the store, so these names must match the keys
// LevelManager reads.
const char* bestKey(GameMode mode) {
    switch (mode) {
        case kGameModeEndless: return "endless_high_score";
        case kGameModeMoves: return "moves_high_score";
        case kGameModeTimed: return "timed_high_score";
    }
    return "";
}

TEST_P(SetScoreTest, OnlyAStrictlyGreaterScoreIsStoredReportedAndBroadcast) {
    const ScoreCase& c = GetParam();
    // Written directly and not with setScore(), which would itself send a report and a
    // notification and spoil the counts below.
    store()->setIntegerForKey(bestKey(c.mode), c.storedBest);
    store()->flush();
    NotificationRecorder notes;
    auto* levels = LevelManager::getInstance();

    levels->setScore(c.mode, c.score);

    // The current score is kept even when it is no best: 12 against a best of 40 reads back as 12.
    EXPECT_EQ(levels->getScore(c.mode), c.score);
    EXPECT_EQ(levels->getHighScore(c.mode), c.isNewBest ? c.score : c.storedBest);
    auto reports = callsTo("updateHighScore");
    if (c.isNewBest) {
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].args, (std::vector<engine::PlatformArg>{static_cast<int>(c.mode), c.score}));
        EXPECT_EQ(notes.names, (std::vector<std::string>{"notif_2"}));
    } else {
        EXPECT_TRUE(reports.empty());
        EXPECT_TRUE(notes.names.empty());
    }
}

// Each mode has a row where the score only equals the best. 0 against 0 is one of them, so a first
// game without points reports nothing.
INSTANTIATE_TEST_SUITE_P(Scores, SetScoreTest,
                         ::testing::Values(ScoreCase{kGameModeEndless, 40, 40, false},
                                           ScoreCase{kGameModeEndless, 40, 41, true},
                                           ScoreCase{kGameModeEndless, 40, 12, false},
                                           ScoreCase{kGameModeMoves, 0, 0, false},
                                           ScoreCase{kGameModeMoves, 90, 0, false},
                                           ScoreCase{kGameModeMoves, 90, 100, true},
                                           ScoreCase{kGameModeTimed, 0, 10, true},
                                           ScoreCase{kGameModeTimed, 10, 10, false}));

TEST_F(LevelManagerTest, EndlessScoreAndBestSurviveARestartButTheMovesScoreDoesNot) {
    auto* levels = LevelManager::getInstance();
    levels->setScore(kGameModeEndless, 41);
    levels->setScore(kGameModeMoves, 30);
    EXPECT_EQ(levels->getScore(kGameModeTimed), 30) << "moves and timed share the in-memory score";
    EXPECT_EQ(store()->getIntegerForKey("endless_score", -1), 41);

    // Both have to go: the instance holds the moves score in memory, and the store might still
    // hold values it never flushed. Afterwards the 30 is left only as the best of the moves mode.
    LevelManager::destroyInstance();
    engine::KeyValueStore::destroyInstance();

    levels = LevelManager::getInstance();
    EXPECT_EQ(levels->getScore(kGameModeEndless), 41);
    EXPECT_EQ(levels->getHighScore(kGameModeEndless), 41);
    EXPECT_EQ(levels->getHighScore(kGameModeMoves), 30);
    EXPECT_EQ(levels->getScore(kGameModeMoves), 0);
}

TEST_F(LevelManagerTest, IncrXPCountsForTheGameAndTheLevelAndPersists) {
    auto* levels = LevelManager::getInstance();
    levels->setCurGameXP(4);
    levels->setLevelXP(27);
    levels->incrXP();
    EXPECT_EQ(levels->getCurGameXP(), 5);
    EXPECT_EQ(levels->getLevelXP(), 28);

    // Nothing here calls flush(), so 5 and 28 can come back from the reopened store only if
    // incrXP() saved them itself.
    engine::KeyValueStore::destroyInstance();
    EXPECT_EQ(levels->getCurGameXP(), 5);
    EXPECT_EQ(levels->getLevelXP(), 28);
}

TEST_F(LevelManagerTest, IncrXPAtTheIntLimitDoesNotWrap) {
    constexpr int kMax = std::numeric_limits<int>::max();
    auto* levels = LevelManager::getInstance();
    levels->setCurGameXP(kMax);
    levels->setLevelXP(kMax);
    // Adding one at the limit would be signed overflow, which is undefined in C++, so both
    // counters have to stay where they are.
    levels->incrXP();
    EXPECT_EQ(levels->getCurGameXP(), kMax);
    EXPECT_EQ(levels->getLevelXP(), kMax);
}

TEST_F(LevelManagerTest, TheLevelFillsOnlyWhenItsXPExceedsItsSize) {
    // The play scene levels up on "lvl_xp > getMaxLevelXP(level)": 27 placements are not enough.
    auto* levels = LevelManager::getInstance();
    // The level is still 1, with a size of 27. The first increment gives 27, which equals the size
    // and does not fill it; the second gives 28 and does.
    levels->setLevelXP(26);
    levels->incrXP();
    EXPECT_FALSE(levels->getLevelXP() > LevelManager::getMaxLevelXP(levels->getLevel()));
    levels->incrXP();
    EXPECT_TRUE(levels->getLevelXP() > LevelManager::getMaxLevelXP(levels->getLevel()));
}

TEST_F(LevelManagerTest, DiscardProgressForgetsOnlyTheEndlessGame) {
    auto* levels = LevelManager::getInstance();
    // The numbers all differ, so a value that survived under the wrong key or was mixed up with
    // another would show in the checks below.
    levels->setLevel(3);
    levels->setLevelXP(12);
    levels->setCurGameXP(40);
    levels->setScore(kGameModeEndless, 80);
    levels->setScore(kGameModeMoves, 50);
    levels->setScore(kGameModeTimed, 60);
    levels->setProgress(R"({"cells":[],"options":[]})");

    levels->discardProgress();
    engine::KeyValueStore::destroyInstance();  // what was left must have been flushed

    auto values = store()->allValues();
    // The keys must be gone and not merely emptied. allValues() can tell these apart, while the
    // getters return the same default for both.
    EXPECT_EQ(values.count("endless_progress"), 0u);
    EXPECT_EQ(values.count("endless_score"), 0u);
    EXPECT_EQ(levels->getProgress(), "");
    EXPECT_EQ(levels->getScore(kGameModeEndless), 0);
    EXPECT_EQ(levels->getCurGameXP(), 0);
    // Level and level XP carry on from game to game, and the bests have keys of their own, so
    // ending one endless game touches none of them.
    EXPECT_EQ(levels->getLevel(), 3);
    EXPECT_EQ(levels->getLevelXP(), 12);
    EXPECT_EQ(levels->getHighScore(kGameModeEndless), 80);
    EXPECT_EQ(levels->getHighScore(kGameModeMoves), 50);
    EXPECT_EQ(levels->getHighScore(kGameModeTimed), 60);
}

TEST_F(LevelManagerTest, ProgressTextRoundTripsUnchanged) {
    // Quotes, a newline and a two-byte UTF-8 character at the end: what a store that writes text
    // has to escape or pass through untouched.
    const std::string saved = "{\"cells\":[{\"k\":0,\"s\":[{\"a\":1,\"c\":2}]}],\"options\":[]}\n\xC3\xA9";
    LevelManager::getInstance()->setProgress(saved);
    engine::KeyValueStore::destroyInstance();
    EXPECT_EQ(LevelManager::getInstance()->getProgress(), saved);
}

TEST_F(LevelManagerTest, AModeOutsideTheThreeHasNoBest) {
    auto* levels = LevelManager::getInstance();
    // In one of the three modes 500 would beat an empty best and be reported. Mode 7 has no best
    // to compare with, so nothing is kept as one or sent.
    levels->setScore(static_cast<GameMode>(7), 500);
    EXPECT_EQ(levels->getHighScore(static_cast<GameMode>(7)), 0);
    EXPECT_TRUE(callsTo("updateHighScore").empty());
}

}  // namespace
