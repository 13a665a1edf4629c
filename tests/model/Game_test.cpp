// The game value's transitions: what each changes and what it refuses.
#include <gtest/gtest.h>

#include "game/model/Game.h"

namespace {

using board::Cell;
using board::Piece;

Cell cellOf(std::initializer_list<board::Stick> sticks) {
    Cell cell;
    for (const board::Stick& s : sticks) cell.put(s);
    return cell;
}

Piece pieceOf(std::initializer_list<board::Stick> sticks) { return Piece{cellOf(sticks)}; }

// Row 0 holds colour 3 sideways in cells 0 and 1; slot 0 offers the third stick.
model::Game rowAlmostDone(int mode) {
    // Starts from a fresh game and sets only the board and the offered pieces, so counters such as
    // movesLeft keep the mode's starting values.
    model::Game game = model::Game::fresh(mode);
    game.board.cells[0] = cellOf({{3, board::kRowSlot}});
    game.board.cells[1] = cellOf({{3, board::kRowSlot}});
    game.pieces[0] = pieceOf({{3, board::kColumnSlot}});  // turned twice it lies sideways
    // A second piece stays on offer after slot 0 is played, for the tests that need another
    // placement or a piece that cannot fit.
    game.pieces[1] = pieceOf({{1, 0}, {1, 1}});
    return game;
}

TEST(GameTest, APlacementClearsItsLinesAndTheirPointsFlyToTheScore) {
    model::Game game = rowAlmostDone(model::kModeMoves);
    // The arguments are slot, cell and turn: two steps lay the column stick sideways in cell 2,
    // which completes the row of colour 3 over cells 0, 1 and 2.
    const model::Step step = game.place(0, 2, 2);
    ASSERT_TRUE(step.done) << step.refusal;
    ASSERT_EQ(step.lines.size(), 1u);
    EXPECT_EQ(step.points, 10);
    // The emptied slot is not refilled by place itself; the step names it so that a later deal can
    // fill it.
    EXPECT_EQ(step.slotToDeal, 0);
    EXPECT_TRUE(step.moveCounted);
    EXPECT_EQ(game.movesLeft, model::kMovesLimit - 1);
    for (int k : {0, 1, 2}) EXPECT_TRUE(game.board.cells[k].empty()) << k;
    EXPECT_FALSE(game.pieces[0].has_value());
    // The 10 points wait in pointsInFlight until land moves them, while total counts both: 0 + 10
    // before landing, 10 + 0 after.
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.pointsInFlight, 10);
    EXPECT_EQ(game.total(), 10);
    game.land(10);
    EXPECT_EQ(game.score, 10);
    EXPECT_EQ(game.pointsInFlight, 0);
}

TEST(GameTest, RefusedMovesChangeNothing) {
    struct Case {
        const char* what;
        int slot, cell, turn;
        const char* refusal;
    };
    const Case cases[] = {
        {"a taken slot", 1, 0, 0, "the piece does not fit the cell"},
        {"no such slot", 2, 0, 0, "no piece is offered in that slot"},
        {"no such cell", 0, 9, 0, "no such cell"},
        {"a turn of four", 0, 2, 4, "a turn is 0 to 3 steps"},
    };
    for (const Case& c : cases) {
        // Each case gets its own game, so one refusal cannot affect the next.
        model::Game game = rowAlmostDone(model::kModeMoves);
        // All four places of cell 0 are taken, so the piece from slot 1 has no room there.
        game.board.cells[0] = cellOf({{3, 0}, {3, 1}, {3, 2}, {3, 3}});
        // A full copy, compared as a whole below, so a change to any compared field fails the test
        // and not just one to the board.
        const model::Game before = game;
        const model::Step step = game.place(c.slot, c.cell, c.turn);
        EXPECT_FALSE(step.done) << c.what;
        EXPECT_EQ(step.refusal, c.refusal) << c.what;
        EXPECT_EQ(game, before) << c.what;
    }
    model::Game used = rowAlmostDone(model::kModeMoves);
    used.movesLeft = 0;
    EXPECT_EQ(used.place(0, 2, 2).refusal, "no moves are left");
    EXPECT_EQ(used.turnCell(0).refusal, "no moves are left");
    EXPECT_TRUE(used.useGrenade(0).done) << "hints do not take moves";
}

TEST(GameTest, TheEndlessPlacementsExperienceCountsFromTheDealAfterIt) {
    model::Game game = rowAlmostDone(model::kModeEndless);
    game.gameXP = 10;
    ASSERT_TRUE(game.place(0, 2, 2).done);
    // The placement leaves the experience at 10; the deal that follows raises it to 11.
    EXPECT_EQ(game.gameXP, 10);
    engine::RandomGenerator random(7);
    const std::vector<model::Deal> deals = game.deal(random);
    ASSERT_EQ(deals.size(), 1u);
    EXPECT_EQ(deals[0].slot, 0);
    // The generator is new, so the deal is recorded at position 0, before its own draws.
    EXPECT_EQ(deals[0].position, 0u);
    EXPECT_EQ(game.gameXP, 11);
    EXPECT_EQ(game.xpGained, 1);
    // Colours up to 3 only, as at 10 experience points.
    for (int color : deals[0].piece.presentColors()) EXPECT_LE(color, 3);
}

TEST(GameTest, TheHints) {
    model::Game game = rowAlmostDone(model::kModeTimed);
    engine::RandomGenerator random(3);
    // Moves the generator off 0, so that the expected position 5 cannot be mistaken for a default
    // value.
    random.skip(5);
    const model::Step magic = game.useMagic(random);
    ASSERT_TRUE(magic.done);
    ASSERT_TRUE(magic.dealt.has_value());
    EXPECT_EQ(magic.dealt->position, 5u) << "taken before the slot's draw";
    EXPECT_TRUE(game.pieces[magic.dealt->slot]->isMagic());
    EXPECT_EQ(game.useMagic(random).refusal, "a magic stick is already offered");

    // Cell 4 was never filled. Neither this refusal nor the second magic stick counts as a hint,
    // which leaves hintsUsed at 2.
    EXPECT_EQ(game.useGrenade(4).refusal, "the cell holds no stick");
    ASSERT_TRUE(game.useGrenade(0).done);
    EXPECT_TRUE(game.board.cells[0].empty());
    EXPECT_EQ(game.hintsUsed, 2);
    EXPECT_EQ(game.secondsLeft, model::kSecondsLimit) << "nothing else moves";
}

TEST(GameTest, TheEndFoldsThePointsInFlightIntoTheScore) {
    model::Game timed = rowAlmostDone(model::kModeTimed);
    ASSERT_TRUE(timed.place(0, 2, 2).done);
    // Every tick but the last returns false, and with one second left checkEnd must still say the
    // game goes on.
    for (int i = 0; i < model::kSecondsLimit - 1; ++i) EXPECT_FALSE(timed.tick());
    EXPECT_FALSE(timed.checkEnd().over);
    EXPECT_TRUE(timed.tick());
    // land was never called, so the 10 points are still in flight here; checkEnd adds them to the
    // score and sets the flight to 0.
    const model::Ending ending = timed.checkEnd();
    EXPECT_TRUE(ending.over);
    EXPECT_EQ(ending.reason, model::kReasonTimeOut);
    EXPECT_EQ(ending.score, 10);
    EXPECT_EQ(timed.score, 10);
    EXPECT_EQ(timed.pointsInFlight, 0);
    // Cell 4 is empty and slot 1 still holds its piece, so only the finished game can explain the
    // refusal.
    EXPECT_EQ(timed.place(1, 4, 0).refusal, "the game is over");

    model::Game moves = rowAlmostDone(model::kModeMoves);
    // With a single move left, turning cell 8 spends it and the end test reports that no moves
    // remain.
    moves.movesLeft = 1;
    ASSERT_TRUE(moves.turnCell(8).done) << "an empty cell turns too, and costs a move";
    EXPECT_EQ(moves.endTest(), std::make_pair(true, std::string(model::kReasonNoMoves)));
}

}  // namespace
