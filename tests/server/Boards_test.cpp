// Boards: each player's best, ranked, by period, and the entries around a player.
#include "support/ApiFixture.h"

#include <vector>

namespace scores::testing {
namespace {

using BoardTest = ApiFixture;

// Plays games through the fixture, reads the boards back over the API and compares them with lists
// worked out by hand. Passing an earlier ticket's secret to play counts the game for the same
// player, and leaving it out brings in a new one. scoresOf and ranksOf flatten the entries in
// reply order, so one comparison checks order, length and values together.
std::vector<int> scoresOf(const rapidjson::Value& entries) {
    std::vector<int> out;
    for (const auto& e : entries.GetArray()) out.push_back(e["score"].GetInt());
    return out;
}

std::vector<int> ranksOf(const rapidjson::Value& entries) {
    std::vector<int> out;
    for (const auto& e : entries.GetArray()) out.push_back(e["rank"].GetInt());
    return out;
}

// Six players take part but the top holds five, so the 20 drops off the end. The two 80s share
// rank 2 and the 40 gets rank 4, since a rank is one more than the number of higher scores.
TEST_P(BoardTest, TheTopIsEachPlayersBestWithTiesSharingARank) {
    const Ticket first = play("endless", 50, "", 2);
    play("endless", 80, first.secret);  // a better game of the same player replaces the entry
    play("endless", 60, first.secret);  // a worse one does not
    for (int s : {120, 80, 40, 30, 20}) play("endless", s);
    play("moves", 999);  // another mode's board

    const Reply r = get("/v1/boards/endless");
    ASSERT_EQ(r.status, 200) << r.raw.body;
    EXPECT_EQ(scoresOf(r.json["top"]), (std::vector<int>{120, 80, 80, 40, 30}));
    EXPECT_EQ(ranksOf(r.json["top"]), (std::vector<int>{1, 2, 2, 4, 5}));
    for (const auto& e : r.json["top"].GetArray()) {
        EXPECT_TRUE(e.HasMember("name"));
        EXPECT_TRUE(e.HasMember("hints"));
        if (std::string(e["player"].GetString()) == first.player) {
            // The 50 game was played with a 2 that the 80 game did not have. A 0 here shows that
            // the hints are replaced along with the score.
            EXPECT_EQ(e["hints"].GetInt(), 0);
        }
    }
}

TEST_P(BoardTest, AroundAPlayerAreTheEntriesJustAboveAndBelow) {
    std::vector<Ticket> players;
    for (int s = 10; s <= 100; s += 10) players.push_back(play("moves", s));
    // Ties, one of them reaching past the window: 60 60 60 (5) 50 (8) 40 40 (9).
    for (int s : {60, 60, 40}) play("moves", s);
    // Index i holds the score 10 * (i + 1). Above the 50 stand 100, 90, 80, 70 and three 60s,
    // seven entries, hence rank 8.
    const Ticket& me = players[4];  // 50
    const Reply r = get("/v1/boards/moves?period=all&player=" + me.player);
    ASSERT_EQ(r.status, 200) << r.raw.body;
    EXPECT_EQ(r.json["player"]["entry"]["score"].GetInt(), 50);
    EXPECT_EQ(r.json["player"]["entry"]["rank"].GetInt(), 8);
    // The window is two entries to each side, without the player's own. Only two of the three 60s
    // fit, yet both keep rank 5, because ranks are counted on the whole board.
    EXPECT_EQ(scoresOf(r.json["player"]["around"]), (std::vector<int>{60, 60, 40, 40}));
    EXPECT_EQ(ranksOf(r.json["player"]["around"]), (std::vector<int>{5, 5, 9, 9}));

    const Reply first = get("/v1/boards/moves?player=" + players[9].player);
    // With nobody above the leader, the window is not widened below to make up for it.
    EXPECT_EQ(ranksOf(first.json["player"]["around"]), (std::vector<int>{2, 3}));
    // The last has nothing below; a player without a game has no entry.
    const Reply last = get("/v1/boards/moves?player=" + players[0].player);
    EXPECT_EQ(scoresOf(last.json["player"]["around"]), (std::vector<int>{30, 20}));
    EXPECT_EQ(ranksOf(last.json["player"]["around"]), (std::vector<int>{11, 12}));
    const Ticket idle = ticket("moves");
    const Reply none = get("/v1/boards/moves?player=" + idle.player);
    EXPECT_TRUE(none.json["player"]["entry"].IsNull());
    EXPECT_EQ(none.json["player"]["around"].Size(), 0u);
}

TEST_P(BoardTest, WeekAndDayBoardsHoldOnlyTheirPeriodsGames) {
    const Ticket old = play("timed", 500);      // Friday 2027-01-01
    clock.advanceMs(3 * kMsPerDay);             // Monday: a new week
    // Worse than this player's 500, so it stays off the all-time board, yet it leads the new week:
    // a best is kept for each period separately.
    play("timed", 300, old.secret);
    const Ticket today = play("timed", 200);

    EXPECT_EQ(scoresOf(get("/v1/boards/timed?period=all").json["top"]), (std::vector<int>{500, 200}));
    EXPECT_EQ(scoresOf(get("/v1/boards/timed?period=week").json["top"]), (std::vector<int>{300, 200}));
    clock.advanceMs(kMsPerDay);
    // Below the same player's 200 of the day before, so it shows on the new day's board and leaves
    // the week's entry alone.
    play("timed", 100, today.secret);
    EXPECT_EQ(scoresOf(get("/v1/boards/timed?period=day").json["top"]), (std::vector<int>{100}));
    EXPECT_EQ(scoresOf(get("/v1/boards/timed?period=week").json["top"]), (std::vector<int>{300, 200}));
}

TEST_P(BoardTest, TodaysMovesBoardIsTodaysSharedGameAlone) {
    play("moves", 900);  // an ordinary moves game: all time and week, not today's board
    const Ticket daily = ticket("moves", "", true);
    ASSERT_EQ(call("POST", "/v1/games/" + daily.id, scriptedRecord("moves", daily.seed, 60), daily.secret).status, 200);
    EXPECT_EQ(scoresOf(get("/v1/boards/moves?period=day").json["top"]), (std::vector<int>{60}));
    EXPECT_EQ(scoresOf(get("/v1/boards/moves?period=all").json["top"]), (std::vector<int>{900, 60}));
}

TEST_P(BoardTest, BadBoardRequestsAreRefused) {
    // The escaped player value decodes to ' OR 1=1, which is no player id, and %zz is no valid
    // escape. An unknown mode is a missing page (404), while a bad parameter is a bad request
    // (400).
    struct Case {
        std::string target;
        int status;
    } cases[] = {
        {"/v1/boards/zen", 404},
        {"/v1/boards/moves?period=year", 400},
        {"/v1/boards/moves?player=%27%20OR%201%3D1", 400},
        {"/v1/boards/moves?player=%zz", 400},
        {"/v1/boards", 404},
        {"/v2/boards/moves", 404},
    };
    for (const auto& c : cases) EXPECT_EQ(get(c.target).status, c.status) << c.target;
    EXPECT_EQ(call("DELETE", "/v1/boards/moves").status, 405);
}

INSTANTIATE_TEST_SUITE_P(Stores, BoardTest, ::testing::Values("sqlite", "postgresql"), storeName);

} // namespace
} // namespace scores::testing
