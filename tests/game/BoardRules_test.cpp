// The board's rules on plain values, without a scene: fitting and placing a piece, turning a
// cell, complete lines and their clear, points, and the stuck-board test.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "game/board/BoardRules.h"

namespace {

using board::Board;
using board::Cell;
using board::Piece;

constexpr int M = board::kMagicColor;
constexpr int E = board::kNoColor;

/// Colours by slot, E for a free slot.
Cell cell(std::array<int, 4> colors) {
    Cell c;
    c.colors = colors;
    return c;
}
Piece piece(std::array<int, 4> colors) {
    Piece p;
    p.colors = colors;
    return p;
}
Cell one(int slot, int color) {
    Cell c;
    c.put({color, slot});
    return c;
}

TEST(BoardRules, TheEightLinesAreEachRowColumnAndDiagonalOnceWithTheSlotAlongThem) {
    int rows = 0, columns = 0, diagonals = 0;
    for (const board::Line& line : board::kLines) {
        const int a = line.cells[0], b = line.cells[1], c = line.cells[2];
        if (line.slot == board::kRowSlot) {
            ++rows;
            EXPECT_TRUE(a / 3 == b / 3 && b / 3 == c / 3 && a + 1 == b && b + 1 == c);
        } else if (line.slot == board::kColumnSlot) {
            ++columns;
            EXPECT_TRUE(a % 3 == b % 3 && b % 3 == c % 3 && a + 3 == b && b + 3 == c);
        } else {
            ++diagonals;
            EXPECT_EQ(b, 4);
        }
    }
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(diagonals, 2);
}

TEST(BoardRules, FewestClockwiseStepsThatLandEveryStickOnAFreeSlot) {
    struct Case {
        std::array<int, 4> piece;
        std::array<int, 4> cell;
        int steps;
    };
    const Case cases[] = {
        {{1, 1, E, E}, {E, 1, 1, E}, 3},  // slots 1, 2 taken: only 3 and 0 are left
        {{1, E, E, E}, {E, E, E, E}, 0},
        {{1, E, E, E}, {1, E, E, E}, 1},
        {{1, E, 1, E}, {1, E, 1, E}, 1},
        {{1, 1, 1, E}, {1, E, E, E}, 1},
        {{1, 1, E, E}, {E, 1, E, 1}, -1},
        {{1, E, E, E}, {1, 1, 1, 1}, -1},
        {{M, E, E, E}, {3, 3, E, 3}, 2},  // colours play no part
        {{E, E, E, E}, {1, 1, 1, 1}, 0},  // an empty piece fits anywhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(board::fitSteps(cell(c.cell), piece(c.piece)), c.steps)
            << testing::PrintToString(c.piece) << " on " << testing::PrintToString(c.cell);
}

TEST(BoardRules, PlacingTurnsThePieceFirstAndTurningMovesEveryStickOneSlotOn) {
    struct Case {
        std::array<int, 4> cell, piece;
        int steps;
        std::array<int, 4> after;
    };
    const Case cases[] = {
        {{E, 1, 1, E}, {4, 5, E, E}, 3, {5, 1, 1, 4}},
        {{2, E, E, E}, {E, 3, E, E}, 0, {2, 3, E, E}},
        {{2, E, E, E}, {3, E, E, E}, 0, {2, E, E, E}},  // a piece that does not land leaves the cell alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(board::placed(cell(c.cell), piece(c.piece), c.steps), cell(c.after)) << testing::PrintToString(c.cell);

    EXPECT_EQ(board::turnedOnce(cell({1, 2, E, 3})), cell({3, 1, 2, E}));
    EXPECT_EQ(board::turned(cell({1, 2, E, 3}), 3), cell({2, E, 3, 1}));
    EXPECT_EQ(board::turned(cell({1, 2, E, 3}), 4), cell({1, 2, E, 3}));
    EXPECT_EQ(board::turned(cell({1, 2, E, 3}), -1), cell({2, E, 3, 1}));
}

TEST(BoardRules, ALineMatchesWhenItsPlainColoursAgree) {
    struct Case {
        std::vector<int> colors;
        bool matches;
    };
    const Case cases[] = {
        {{3, M, 3}, true}, {{3, M, 4}, false}, {{M, M, M}, true}, {{2, 2, 2}, true},
        {{2, 2, E}, false}, {{E, M, M}, false}, {{0, 0, 1}, false}, {{M, 6, M}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(board::colorsMatch(c.colors), c.matches) << testing::PrintToString(c.colors);
}

TEST(BoardRules, CompleteLinesThroughACellFollowTheSlotAlongEachLine) {
    Board row0;
    row0.cells[0] = one(2, 3);
    row0.cells[1] = one(2, M);
    row0.cells[2] = one(2, 3);
    Board wrongSlot;
    for (int k : {0, 1, 2}) wrongSlot.cells[k] = one(0, 1);
    Board anti;
    for (int k : {6, 4, 2}) anti.cells[k] = one(1, M);
    // Every line through the centre, complete in its own slot.
    Board four;
    four.cells = {one(3, 0), one(0, 1), one(1, 3), one(2, 2), cell({1, 3, 2, 0}), one(2, 2), one(1, 3), one(0, 1), one(3, 0)};

    struct Case {
        const char* what;
        Board board;
        int cell;
        std::vector<int> slots;  // of the lines found, in order
    };
    const Case cases[] = {
        {"3, magic, 3 along the row", row0, 1, {board::kRowSlot}},
        {"the same row from its end", row0, 2, {board::kRowSlot}},
        {"one colour pointing along the columns is no row", wrongSlot, 1, {}},
        {"the anti-diagonal of magic sticks", anti, 4, {board::kAntiDiagonalSlot}},
        {"the full centre: column, anti-diagonal, row, main diagonal", four, 4, {0, 1, 2, 3}},
        {"a corner of the full board: only its diagonal is complete", four, 0, {board::kMainDiagonalSlot}},
    };
    for (const Case& c : cases) {
        std::vector<int> slots;
        for (const board::Line& line : board::completeLinesThrough(c.board, c.cell)) slots.push_back(line.slot);
        EXPECT_EQ(slots, c.slots) << c.what;
    }

    // The anti-diagonal clears from the bottom left, the order its trails leave in.
    const std::vector<board::Line> lines = board::completeLinesThrough(anti, 4);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].cells, (std::array<int, 3>{6, 4, 2}));
}

TEST(BoardRules, AClearTakesOnlyTheLinesSlotFromItsCells) {
    Board before;
    before.cells[0] = cell({1, E, 3, E});
    before.cells[1] = cell({E, E, 3, 5});
    before.cells[2] = cell({E, E, 3, E});
    const std::vector<board::Line> lines = board::completeLinesThrough(before, 0);
    ASSERT_EQ(lines.size(), 1u);
    const Board after = board::cleared(before, lines);
    EXPECT_EQ(after.cells[0], cell({1, E, E, E}));
    EXPECT_EQ(after.cells[1], cell({E, E, E, 5}));
    EXPECT_TRUE(after.cells[2].empty());
}

TEST(BoardRules, PointsGrowWithTheSquareOfTheLinesAndTheScoreStopsAtTheLargestInt) {
    const std::pair<int, int> points[] = {{1, 10}, {2, 40}, {3, 90}, {4, 160}};
    for (auto [lines, expected] : points) EXPECT_EQ(board::pointsForLines(lines), expected) << lines;

    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int score, points, total;
    };
    const Case cases[] = {
        {0, 10, 10}, {kMax - 10, 10, kMax}, {kMax - 9, 10, kMax}, {kMax, 160, kMax}, {kMax, 0, kMax},
    };
    for (const Case& c : cases) EXPECT_EQ(board::addPoints(c.score, c.points), c.total) << c.score << " + " << c.points;
}

TEST(BoardRules, CommonElementsKeepEntriesOfTheFirstListFoundInEveryOther) {
    using Lists = std::vector<std::vector<int>>;
    struct Case {
        Lists lists;
        std::vector<int> common;
    };
    const Case cases[] = {
        {{{1, 2}, {2, 5}, {2}}, {2}},
        {{{4, 4}, {4}, {4}}, {4, 4}},            // repetitions of the first list remain
        {{{1, 2, 3}, {3, 2}, {2, 3}}, {2, 3}},   // the first list's order
        {{{1, 2}, {M}, {3}}, {}},
        {{{1}, {}, {1}}, {}},
        {{{}, {1}, {1}}, {}},
        {{{5, 1}, {1, 5}}, {5, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(board::commonElements(c.lists), c.common) << testing::PrintToString(c.lists);
}

TEST(BoardRules, ALineIsCompletableWhenItsPlainCellsShareAColour) {
    using Lists = std::vector<std::vector<int>>;
    struct Case {
        Lists lists;
        bool completable;
    };
    const Case cases[] = {
        {{{1, 2}, {2, 5}, {2}}, true},
        {{{1, 2}, {M}, {3}}, false},   // without the magic cell, [1, 2] and [3] share nothing
        {{{1}, {M, 4}, {M}}, true},    // one plain cell left: magic stands in for the rest
        {{{4, 4}, {4}, {4}}, true},
        {{{M}, {M}, {M}}, true},
        {{{1, M}, {2, M}, {3}}, true},  // 100 is common to none, but only one cell is plain
        {{{1}, {2}, {3}}, false},
        {{{1, 3}, {3, M}, {1}}, true},
        {{{0, 1}, {2, 3}, {4, 5}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(board::containsCommonColors(c.lists), c.completable) << testing::PrintToString(c.lists);
}

// Every cell holds one stick and no two cells of a column or diagonal share a colour, so the
// board is stuck once row 0 is, and full pieces fit no cell.
TEST(BoardRules, AFullBoardIsStuckOnlyWhenNoPieceFitsAndNoLineCouldBeCompleted) {
    struct Case {
        std::array<Cell, 3> topRow;
        bool stuck;
    };
    const Case cases[] = {
        {{cell({1, 2, E, E}), cell({2, 5, E, E}), one(0, 2)}, false},
        {{cell({1, 2, E, E}), one(0, M), one(0, 3)}, true},
        {{one(0, 1), cell({M, 4, E, E}), one(0, M)}, false},
        {{cell({4, 4, E, E}), one(0, 4), one(0, 4)}, false},
        {{one(0, M), one(0, M), one(0, M)}, false},
        {{one(0, 6), one(0, 3), one(0, 1)}, true},
        {{one(0, 6), Cell{}, one(0, 1)}, false},  // one empty cell: never stuck, whatever the colours
    };
    const Piece full = piece({6, 6, 6, 6});
    for (const Case& c : cases) {
        Board b;
        b.cells = {c.topRow[0], c.topRow[1], c.topRow[2], one(0, 0), one(0, 1), one(0, 2), one(0, 3), one(0, 4), one(0, 5)};
        const std::optional<Piece> fullPieces[] = {full, full};
        EXPECT_EQ(board::isStuck(b, fullPieces), c.stuck) << testing::PrintToString(c.topRow[0].colors);

        // A piece that fits a cell after a turn keeps any of them going.
        const std::optional<Piece> oneFits[] = {full, piece({E, 2, 2, 2})};
        EXPECT_FALSE(board::isStuck(b, oneFits));
        // With no pieces on offer only the lines are left to keep it going.
        const std::optional<Piece> none[] = {std::nullopt, std::nullopt};
        EXPECT_EQ(board::isStuck(b, none), c.stuck);
    }
}

}  // namespace
