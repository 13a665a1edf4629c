// The stores themselves: one schema for several processes, and one score for a game however many
// processes store it at once.
#include "support/ApiFixture.h"

#include "server/Schema.h"

#include <atomic>
#include <thread>

namespace scores::testing {
namespace {

// Works on the stores directly, without the API. Several SqlStore objects opened on one location
// stand in for several processes, so what one writes the others must see, and their writes may
// collide. The last test feeds one board a series of games and checks its order, its size and its
// ranks against a plain count.
class StoreTest : public ::testing::TestWithParam<std::string> {};

TEST_P(StoreTest, StoresOnOneDatabaseShareItsSchemaAndData) {
    const std::string where = freshLocation(GetParam());
    auto first = openStore(where, 1);
    first->createPlayer("0123456789abcdef", "hash", "Ann", 1);
    // A second process, or a restart, finds the schema up to date and migrates nothing again.
    auto second = openStore(where, 1);
    // Relies on migrations() being in ascending order, with the newest version last.
    EXPECT_EQ(second->schemaVersion(), migrations().back().version);
    EXPECT_EQ(second->playerForSecret("hash"), "0123456789abcdef");
    EXPECT_EQ(second->playerName("0123456789abcdef"), "Ann");
}

TEST_P(StoreTest, AGameStoredByManyAtOnceIsScoredOnce) {
    const std::string where = freshLocation(GetParam());
    std::vector<std::unique_ptr<SqlStore>> processes;
    for (int i = 0; i < 4; ++i) processes.push_back(openStore(where, 1));
    processes[0]->createPlayer("0123456789abcdef", "hash", "Ann", 1);
    GameRow g;
    g.id = "game";
    g.playerId = "0123456789abcdef";
    g.mode = 1;
    ASSERT_TRUE(processes[0]->createGame(g));

    std::atomic<int> stored{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // Each thread offers a different score with a matching hash, 102 with "hash2" for
            // example, so the stored row tells who won. i is captured by value because the loop
            // goes on changing it.
            ScoreWrite w{"game", g.playerId, 100 + i, 0, "hash" + std::to_string(i), 5, {{1, Period::All, 0}}};
            stored += processes[i]->storeScore(w);
        });
    for (auto& t : threads) t.join();
    // storeScore reports whether it stored the score, so the sum counts the winners.
    EXPECT_EQ(stored, 1);
    const auto game = processes[0]->game("game");
    ASSERT_TRUE(game && game->score);
    const auto top = processes[0]->top({1, Period::All, 0}, 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].score, *game->score);
    // The score and the hash must come from the same writer; a mix of two would not match here.
    EXPECT_EQ("hash" + std::to_string(*game->score - 100), game->bodyHash);
}

TEST_P(StoreTest, RanksFollowTheBestsAsTheyImprove) {
    auto store = freshStore(GetParam(), 1);
    const BoardKey board{2, Period::All, 0};
    // Players improving across bands, equalling and falling short of their bests.
    const std::pair<int, int> games[] = {{1, 90}, {2, 100}, {3, 250}, {1, 199}, {4, 100}, {2, 99}, {5, 1000},
                                         {3, 250}, {6, 0},  {1, 300}, {7, 199}, {4, 1200}, {8, 101}};
    int n = 0;
    for (const auto& [player, score] : games) {
        char id[17];
        // Sixteen hex digits and the closing zero fill the 17 bytes exactly.
        std::snprintf(id, sizeof id, "%016x", player);
        // Players come up more than once in the list and are created only the first time. The id
        // also serves as the secret's hash, which keeps that unique too.
        if (!store->playerName(id)) store->createPlayer(id, id, "P", 0);
        GameRow g;
        g.id = "g" + std::to_string(++n);
        g.playerId = id;
        g.mode = 2;
        ASSERT_TRUE(store->createGame(g));
        // A game below the player's best, such as 99 after 100, is still stored; it just does not
        // change the board.
        ASSERT_TRUE(store->storeScore({g.id, id, score, 0, "h", 0, {board}}));
    }
    const auto all = store->top(board, 100);
    ASSERT_EQ(all.size(), 8u);
    std::vector<int> bests;
    for (const auto& e : all) bests.push_back(e.score);
    EXPECT_EQ(bests, (std::vector<int>{1200, 1000, 300, 250, 199, 101, 100, 0}));
    // A player who improved is still one entry; a board nobody played holds none.
    EXPECT_EQ(store->entries(board), 8);
    EXPECT_EQ(store->entries({2, Period::Day, 1}), 0);
    // Asks for scores on, between and outside the bests. For 200 the higher ones are 1200, 1000,
    // 300 and 250, so the rank is 5. If player 1's old 90 or 199 were still counted beside the
    // 300, the rank of 50 would come out above 8.
    for (int score : {0, 50, 99, 100, 101, 150, 199, 200, 250, 300, 999, 1000, 1200, 5000}) {
        int64_t higher = 0;
        for (int b : bests) higher += b > score;
        EXPECT_EQ(store->rankOf(board, score), higher + 1) << score;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"), storeName);

} // namespace
} // namespace scores::testing
