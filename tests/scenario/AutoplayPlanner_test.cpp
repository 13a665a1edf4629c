// The bot's picture of the board: which moves clear lines, and what it picks. Its predictions are
// checked against the real game by the soak; these cases pin the rules down on written boards.
#include <gtest/gtest.h>


#include "tools/autoplay/BoardPlanner.h"

namespace {

using autoplay::BoardSnapshot;
using autoplay::kEmpty;
using autoplay::kMagic;
using autoplay::Slots;

constexpr Slots kNone{kEmpty, kEmpty, kEmpty, kEmpty};

Slots only(int angle, int color) {
    Slots s = kNone;
    s[angle] = color;
    return s;
}

// Every piece fits every cell without turning, unless told otherwise.
BoardSnapshot boardWith(std::array<Slots, 9> cells, Slots piece0, Slots piece1 = only(0, 6)) {
    BoardSnapshot board;
    board.cells = cells;
    board.pieces[0] = piece0;
    board.pieces[1] = piece1;
    for (auto& row : board.fitSteps) row.fill(0);
    return board;
}

TEST(AutoplayPlanner, TurningMovesEachStickOneSlotClockwise) {
    EXPECT_EQ(autoplay::turned({1, 2, kEmpty, 3}, 1), (Slots{3, 1, 2, kEmpty}));
    EXPECT_EQ(autoplay::turned({1, 2, kEmpty, 3}, 3), (Slots{2, kEmpty, 3, 1}));
    EXPECT_EQ(autoplay::turned({1, 2, kEmpty, 3}, 4), (Slots{1, 2, kEmpty, 3}));
}

TEST(AutoplayPlanner, LinesFollowTheGamesSlotsAndColourRule) {
    struct Case {
        const char* what;
        std::array<Slots, 9> cells;
        int cell;
        int lines;
    };
    std::array<Slots, 9> row0{only(2, 3), only(2, kMagic), only(2, 3), kNone, kNone, kNone, kNone, kNone, kNone};
    std::array<Slots, 9> mixedRow = row0;
    mixedRow[2] = only(2, 4);
    std::array<Slots, 9> wrongSlot{only(0, 1), only(0, 1), only(0, 1), kNone, kNone, kNone, kNone, kNone, kNone};
    std::array<Slots, 9> allMagic{only(1, kMagic), kNone, only(1, kMagic), kNone, only(1, kMagic), kNone, kNone, kNone,
                                  kNone};
    allMagic[6] = only(1, kMagic);
    std::array<Slots, 9> four{only(3, 0), only(0, 1), only(1, 3), only(2, 2), Slots{1, 3, 2, 0},
                              only(2, 2), only(1, 3), only(0, 1), only(3, 0)};
    const Case cases[] = {
        {"a row of 3, magic, 3 in the row slot", row0, 1, 1},
        {"3, magic, 4 does not match", mixedRow, 0, 0},
        {"one colour pointing along the columns is no row", wrongSlot, 1, 0},
        {"the anti-diagonal of magic sticks", allMagic, 4, 1},
        {"the full centre completes row, column and both diagonals", four, 4, 4},
        {"a corner of that board sees its row, column and diagonal only", four, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(autoplay::completeLinesThrough(c.cells, c.cell), c.lines) << c.what;
}

TEST(AutoplayPlanner, PlacementsLandTheirSticksWhereTheFittingTurnPutsThem) {
    std::array<Slots, 9> cells{};
    cells.fill(kNone);
    cells[0] = only(2, 5);
    cells[1] = only(2, 5);
    // The piece's stick sits in slot 1; one clockwise step lands it in the row slot 2.
    BoardSnapshot board = boardWith(cells, only(1, 5));
    board.fitSteps[0][2] = 1;
    board.fitSteps[1].fill(-1);
    int clearing = 0;
    for (const autoplay::Move& m : autoplay::legalPlacements(board)) {
        if (m.lines > 0) {
            ++clearing;
            EXPECT_EQ(m.cell, 2);
        }
    }
    EXPECT_EQ(clearing, 1);
    board.pieceIdle[0] = false;
    EXPECT_TRUE(autoplay::legalPlacements(board).empty()) << "a busy piece cannot be picked up";
}

TEST(AutoplayPlanner, PicksTheMoveThatClearsMostAndWaitsWhenNothingCanBeDone) {
    std::array<Slots, 9> cells{only(3, 0), only(0, 1), only(1, 3), only(2, 2), only(3, 0),
                               only(2, 2), only(1, 3), only(0, 1), only(3, 0)};
    engine::RandomGenerator rng(3);
    const BoardSnapshot board = boardWith(cells, Slots{1, 3, 2, kEmpty});
    const auto move = autoplay::chooseMove(board, {}, rng);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->kind, autoplay::MoveKind::Place);
    EXPECT_EQ(move->cell, 4);
    EXPECT_EQ(move->lines, 4);

    BoardSnapshot stuck = board;
    for (auto& row : stuck.fitSteps) row.fill(-1);
    stuck.cellIdle.fill(false);
    EXPECT_FALSE(autoplay::chooseMove(stuck, {}, rng)) << "no piece fits and no cell takes a tap";
}

TEST(AutoplayPlanner, WithNothingToPlaceItTurnsTowardsALineThatCanClose) {
    // Column 0 shares colour 4; cell 3 holds it one turn short of the column slot 0.
    std::array<Slots, 9> cells{};
    cells.fill(Slots{1, 2, 5, 6});
    cells[0] = Slots{4, 1, 2, 5};
    cells[3] = Slots{1, 2, 5, 4};
    cells[6] = Slots{4, 6, 2, 1};
    BoardSnapshot board = boardWith(cells, only(0, 2));
    for (auto& row : board.fitSteps) row.fill(-1);
    const auto towards = autoplay::turnTowardsLine(board);
    ASSERT_TRUE(towards);
    EXPECT_EQ(towards->kind, autoplay::MoveKind::Turn);
    EXPECT_EQ(towards->cell, 3);
    EXPECT_EQ(towards->lines, 1) << "that one tap closes the column, and the plan must say so";
}

TEST(AutoplayPlanner, CompletableLinesFollowTheGameOverRule) {
    // Lists of the game-over rule: [1, 2], [2, 5], [2] share 2; [1, 2], [100], [3] do not; [1],
    // [100, 4], [100] leave one plain list, which magic can match.
    struct Case {
        const char* what;
        Slots a, b, c;
        bool completable;
    };
    const Case cases[] = {
        {"a common colour", {1, 2, kEmpty, kEmpty}, {2, 5, kEmpty, kEmpty}, only(0, 2), true},
        {"nothing common, two plain cells disagree", {1, 2, kEmpty, kEmpty}, only(0, kMagic), only(0, 3), false},
        {"one plain cell left beside magic", only(0, 1), {kMagic, 4, kEmpty, kEmpty}, only(0, kMagic), true},
        {"an empty cell shares nothing", only(0, 1), only(0, 1), kNone, false},
    };
    for (const Case& c : cases) {
        // Two empty lists never share a colour, so with the other rows empty only row 0 can count.
        std::array<Slots, 9> cells{};
        cells.fill(kNone);
        cells[0] = c.a;
        cells[1] = c.b;
        cells[2] = c.c;
        EXPECT_EQ(autoplay::completableLines(cells), c.completable ? 1 : 0) << c.what;
    }
}

}  // namespace
