// The saved endless game as text: the compact layout, reading it back, and what a hostile or
// broken text gives.
#include <gtest/gtest.h>

#include "game/progress/SavedGame.h"

namespace {

/// (angle, colour) pairs, as the records name them.
using Sticks = std::vector<std::pair<int, int>>;

// Each pair is (angle, colour) but a record is built as {colour, angle}, so the two are swapped
// here. A refused put fails the running test and the remaining sticks are still placed, which
// catches a bad fixture instead of comparing against a short one. Pieces must name board::Piece,
// since the default builds a cell.
template <typename Slots = board::Cell>
Slots with(const Sticks& sticks) {
    Slots out;
    for (auto [angle, color] : sticks) EXPECT_TRUE(out.put({color, angle})) << angle << "/" << color;
    return out;
}

// A state with sparse, full and empty cells, colour 100 in both a cell and a piece, and two
// pieces. Both flags are set by hand because a text that holds both arrays reads back with both of
// them true.
SavedGame sample() {
    SavedGame game;
    game.hasCells = true;
    game.hasOptions = true;
    game.cells[0] = with({{0, 1}, {2, 100}});
    game.cells[4] = with({{1, 6}, {2, 0}, {3, 5}});
    game.cells[8] = with({{0, 3}, {1, 3}, {2, 3}, {3, 3}});
    game.options = {with<board::Piece>({{1, 4}}), with<board::Piece>({{0, 2}, {3, 100}})};
    return game;
}

// The flags are left at their defaults and both members are still expected in the text. All nine
// cells are written, empty ones as [], so a cell's index survives without being stored.
TEST(SavedGameTest, WritesCompactlyWithCellsBeforeOptions) {
    SavedGame game;
    game.cells[3] = with({{0, 1}, {1, 0}, {2, 2}});
    game.options = {with<board::Piece>({{1, 4}, {2, 2}})};
    EXPECT_EQ(writeSavedGame(game),
              R"({"cells":[[],[],[],[{"a":0,"c":1},{"a":1,"c":0},{"a":2,"c":2}],[],[],[],[],[]],)"
              R"("options":[[{"a":1,"c":4},{"a":2,"c":2}]]})");
}

TEST(SavedGameTest, ReadsBackWhatItWrote) {
    const SavedGame game = sample();
    std::optional<SavedGame> back = readSavedGame(writeSavedGame(game));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, game);
}

// A record without "c" is colour 0 and one without "a" is angle 0: {"a":1} gives (1, 0) and
// {"c":1} gives (0, 1).
TEST(SavedGameTest, ReadsRecordsInAnyOrderAndMissingMembersAsZero) {
    // As the tutorial writes its boards: sticks not in slot order.
    std::optional<SavedGame> game = readSavedGame(
        R"({"options":[[{"c":2,"a":2},{"a":1}]],"cells":[[],[],[],[{"a":2,"c":2},{"a":1,"c":0},{"c":1}]]})");
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->hasCells);
    EXPECT_TRUE(game->hasOptions);
    EXPECT_EQ(game->cells[3], with({{2, 2}, {1, 0}, {0, 1}}));
    EXPECT_EQ(game->options, (std::vector<board::Piece>{with<board::Piece>({{2, 2}, {1, 0}})}));
}

// These texts give no SavedGame at all, unlike an object that merely lacks usable members. Only
// the empty text leaves the error string empty, so a caller can tell an absent save from a damaged
// one.
TEST(SavedGameTest, UnreadableTextsGiveAFreshBoard) {
    struct Case {
        const char* what;
        std::string text;
        bool refusedWithReason;
    };
    // The nested cell and the oversized text both have an object at the root, so the root check
    // cannot be what refuses them. The padding alone is kMaxTextBytes long, and the JSON around it
    // takes the text over the limit.
    const Case cases[] = {
        {"empty", "", false},
        {"not JSON", "cells: none", true},
        {"cut short", R"({"cells":[[{"a":1,)", true},
        {"an array root", R"([[], []])", true},
        {"a number root", "42", true},
        {"too deep", std::string(9, '[') + std::string(9, ']'), true},
        {"too deep inside a cell", R"({"cells":[[[[[[[[{"a":1}]]]]]]]]})", true},
        {"too large", R"({"cells":[],"pad":")" + std::string(SavedGame::kMaxTextBytes, 'x') + R"("})", true},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(readSavedGame(c.text, &error)) << c.what;
        EXPECT_EQ(!error.empty(), c.refusedWithReason) << c.what << ": " << error;
    }
}

// A member of the wrong type counts as missing: the read succeeds, both flags stay false and the
// result equals a default SavedGame.
TEST(SavedGameTest, AnObjectWithoutUsableMembersRestoresNothing) {
    for (const char* text : {"{}", R"({"cells":{},"options":7})", R"({"cells":"[]","other":[1]})"}) {
        std::optional<SavedGame> game = readSavedGame(text);
        ASSERT_TRUE(game) << text;
        EXPECT_FALSE(game->hasCells) << text;
        EXPECT_FALSE(game->hasOptions) << text;
        EXPECT_EQ(*game, SavedGame()) << text;
    }
}

TEST(SavedGameTest, HostileRecordsAndEntriesAreSkippedAndTheRestIsKept) {
    struct Case {
        const char* what;
        const char* cell0;      // the first cell entry
        Sticks expected;        // what cell 0 restores
    };
    // Most lists put a good record after the bad one, so giving up at the first fault would show.
    // 4294967297 is 2^32 + 1 and would pass as colour 1 if cut to 32 bits. When two records name
    // one slot the first wins, also when its angle 0 is only the default.
    const Case cases[] = {
        {"angle above 3", R"([{"a":4,"c":1},{"a":1,"c":2}])", {{1, 2}}},
        {"negative angle", R"([{"a":-1,"c":1},{"a":1,"c":2}])", {{1, 2}}},
        {"colour 7", R"([{"a":0,"c":7},{"a":1,"c":2}])", {{1, 2}}},
        {"colour -1", R"([{"a":0,"c":-1},{"a":1,"c":2}])", {{1, 2}}},
        {"colour 99", R"([{"a":0,"c":99},{"a":1,"c":100}])", {{1, 100}}},
        {"a fraction", R"([{"a":1.5,"c":1},{"a":1,"c":2}])", {{1, 2}}},
        {"a huge number", R"([{"a":1,"c":4294967297},{"a":2,"c":2}])", {{2, 2}}},
        {"a text", R"([{"a":"1","c":1},{"a":1,"c":2}])", {{1, 2}}},
        {"null", R"([{"a":null,"c":1},{"a":1,"c":2}])", {{1, 2}}},
        {"a slot twice", R"([{"a":1,"c":3},{"a":1,"c":2}])", {{1, 3}}},
        {"a slot twice by default", R"([{"c":3},{"a":0,"c":2}])", {{0, 3}}},
        {"not an object", R"([[1,2],5,"x",{"a":3,"c":0}])", {{3, 0}}},
        {"not an array", R"({"a":1,"c":1})", {}},
        {"five records", R"([{"a":0},{"a":1},{"a":2},{"a":3},{"a":0,"c":5}])", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    };
    for (const Case& c : cases) {
        // The same entry is read once as a cell and once as a piece, each time with a good
        // neighbour behind it. An entry that restores nothing still keeps its place, so options[0]
        // is then an empty piece and options[1] is still the second one.
        const std::string text = std::string(R"({"cells":[)") + c.cell0 + R"(,[{"a":2,"c":6}]],"options":[)" + c.cell0 +
                                 R"(,[{"a":0,"c":1}],[{"a":1,"c":1}]]})";
        std::optional<SavedGame> game = readSavedGame(text);
        ASSERT_TRUE(game) << c.what;
        EXPECT_EQ(game->cells[0], with(c.expected)) << c.what;
        EXPECT_EQ(game->cells[1], with({{2, 6}})) << c.what << ": the next cell is untouched";
        ASSERT_EQ(game->options.size(), 2u) << c.what << ": a third piece is never read";
        EXPECT_EQ(game->options[0], with<board::Piece>(c.expected)) << c.what;
        EXPECT_EQ(game->options[1], with<board::Piece>({{0, 1}})) << c.what;
    }
}

TEST(SavedGameTest, CellEntriesBeyondTheNinthAreIgnored) {
    std::string text = R"({"cells":[)";
    // Colours run 0 to 6 and start again, so entry 7 has colour 0 and entry 8 colour 1. Twelve
    // entries go past the nine cells, and the surplus must neither fail the read nor change an
    // earlier cell.
    for (int i = 0; i < 12; ++i) text += std::string(i ? "," : "") + R"([{"a":0,"c":)" + std::to_string(i % 7) + "}]";
    text += "]}";
    std::optional<SavedGame> game = readSavedGame(text);
    ASSERT_TRUE(game);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(game->cells[i], with({{0, i % 7}})) << i;
}

}  // namespace
