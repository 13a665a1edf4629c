/*
 * Carries out the moves of a game as checked changes to plain values. place and turnCell refuse
 * bad input before changing anything, then share clearThrough, which clears lines, puts their
 * points in flight and counts the move. A placed slot stays empty until a deal fills it, and land
 * later brings the points to the score. Reaching a limit does not end the game by itself: the
 * caller must run checkEnd, which fixes the reason and the final score.
 */
#include "game/model/Game.h"

#include <algorithm>
#include <limits>

#include "game/board/BoardRules.h"
#include "game/board/Dealing.h"

namespace model {

std::string modeName(int mode) {
    switch (mode) {
        case kModeEndless: return "endless";
        case kModeMoves: return "moves";
        case kModeTimed: return "timed";
        default: return {};
    }
}

int modeFromName(const std::string& name) {
    for (int mode = kModeEndless; mode <= kModeTimed; ++mode)
        if (modeName(mode) == name) return mode;
    // 0 is outside the valid modes, so isValidMode rejects it.
    return 0;
}

namespace {
Step refused(std::string why) {
    Step step;
    step.refusal = std::move(why);
    return step;
}
}  // namespace

Game Game::fresh(int mode, int gameXP) {
    Game game;
    game.mode = mode;
    // Experience is dropped for the other modes, so it cannot steer their deals.
    game.gameXP = mode == kModeEndless ? gameXP : 0;
    return game;
}

int Game::total() const { return board::addPoints(score, pointsInFlight); }

bool Game::takesMoves() const { return !over && (mode != kModeMoves || movesLeft > 0); }

int Game::emptySlot() const {
    for (int slot = 0; slot < board::kPieceCount; ++slot)
        if (!pieces[slot]) return slot;
    return -1;
}

std::optional<Deal> Game::dealOne(engine::RandomGenerator& random) {
    const int slot = emptySlot();
    if (slot < 0) return std::nullopt;
    Deal deal;
    deal.slot = slot;
    // Read before dealPiece draws, so a generator set back to this position deals the same piece
    // for the same census and colour limit.
    deal.position = random.position();
    deal.piece = board::dealPiece(board::countColors(board), board::maxDealtColor(mode, gameXP), random);
    pieces[slot] = deal.piece;
    // The owed point is paid only when the last empty slot is filled, after the piece was chosen.
    // When two slots are empty, both pieces are therefore dealt with the old experience.
    if (experienceOwed && emptySlot() < 0) {
        experienceOwed = false;
        // gameXP stops at the largest int instead of overflowing.
        if (gameXP < std::numeric_limits<int>::max()) ++gameXP;
        ++xpGained;
    }
    return deal;
}

// Ends when dealOne finds no empty slot; with both slots filled it returns an empty list and draws
// nothing.
std::vector<Deal> Game::deal(engine::RandomGenerator& random) {
    std::vector<Deal> deals;
    while (std::optional<Deal> d = dealOne(random)) deals.push_back(*d);
    return deals;
}

// The shared end of a placement and a tap, run once the cell has changed. Only lines through that
// cell are looked at, since no other line can have changed.
Step Game::clearThrough(int cell) {
    Step step;
    step.done = true;
    step.lines = board::completeLinesThrough(board, cell);
    if (!step.lines.empty()) {
        board = board::cleared(board, step.lines);
        // Two lines at once earn 10 × 2² = 40 points, twice what they would earn one by one.
        step.points = board::pointsForLines(static_cast<int>(step.lines.size()));
        pointsInFlight = board::addPoints(pointsInFlight, step.points);
    }
    // The move counts whether or not a line was cleared. Callers have checked takesMoves, so
    // movesLeft is above 0 here and cannot go negative.
    if (mode == kModeMoves) {
        --movesLeft;
        step.moveCounted = true;
    }
    return step;
}

Step Game::place(int slot, int cell, int turn) {
    if (!takesMoves()) return refused(over ? "the game is over" : "no moves are left");
    if (slot < 0 || slot >= board::kPieceCount || !pieces[slot]) return refused("no piece is offered in that slot");
    if (cell < 0 || cell >= board::kCellCount) return refused("no such cell");
    if (turn < 0 || turn >= board::kSlotCount) return refused("a turn is 0 to 3 steps");
    const board::Piece piece = *pieces[slot];
    const board::Cell target = board.cells[cell];
    const board::Cell filled = board::placed(target, piece, turn);
    // placed returns the cell unchanged when the sticks do not all fit, so the count tells. Two
    // sticks plus a piece of two must give four; a count still at two means no fit.
    if (filled.count() != target.count() + piece.count()) return refused("the piece does not fit the cell");
    board.cells[cell] = filled;
    pieces[slot].reset();
    Step step = clearThrough(cell);
    step.slotToDeal = slot;
    if (mode == kModeEndless) experienceOwed = true;
    return step;
}

Step Game::turnCell(int cell) {
    if (!takesMoves()) return refused(over ? "the game is over" : "no moves are left");
    if (cell < 0 || cell >= board::kCellCount) return refused("no such cell");
    board.cells[cell] = board::turnedOnce(board.cells[cell]);
    return clearThrough(cell);
}

Step Game::useMagic(engine::RandomGenerator& random) {
    // Only over is tested, not takesMoves, so a moves game with no moves left still accepts the
    // magic stick until checkEnd ends it.
    if (over) return refused("the game is over");
    for (const std::optional<board::Piece>& piece : pieces)
        if (piece && piece->isMagic()) return refused("a magic stick is already offered");
    Deal deal;
    // Taken before the slot is drawn, so the recorded position covers both the slot and the stick.
    deal.position = random.position();
    deal.slot = random.intIn(0, board::kPieceCount - 1);
    deal.piece = board::dealMagicPiece(random);
    pieces[deal.slot] = deal.piece;
    ++hintsUsed;
    Step step;
    step.done = true;
    step.dealt = deal;
    return step;
}

Step Game::useGrenade(int cell) {
    if (over) return refused("the game is over");
    if (cell < 0 || cell >= board::kCellCount) return refused("no such cell");
    if (board.cells[cell].empty()) return refused("the cell holds no stick");
    board.cells[cell] = {};
    ++hintsUsed;
    Step step;
    step.done = true;
    return step;
}

void Game::land(int points) {
    // No more can land than is in flight: with 40 in flight, land(100) moves 40. A negative amount
    // moves nothing, and neither does a late call after checkEnd has emptied the flight.
    const int landed = std::clamp(points, 0, pointsInFlight);
    pointsInFlight -= landed;
    score = board::addPoints(score, landed);
}

bool Game::tick() {
    if (mode != kModeTimed) return false;
    if (secondsLeft > std::numeric_limits<int>::min()) --secondsLeft;
    // Stays true on later ticks too. Ending the game is left to checkEnd.
    return secondsLeft < 1;
}

std::pair<bool, std::string> Game::endTest() const {
    // The limits are tested before the stuck board, so a timed game that is both out of time and
    // stuck reports the time.
    if (mode == kModeTimed && secondsLeft < 1) return {true, kReasonTimeOut};
    if (mode == kModeMoves && movesLeft <= 0) return {true, kReasonNoMoves};
    if (board::isStuck(board, pieces)) return {true, kReasonNoMoves};
    return {false, {}};
}

Ending Game::checkEnd() {
    Ending ending;
    // A finished game repeats its stored answer, so calling again cannot change the reason or the
    // score.
    if (over) return {true, reason, score};
    const auto [isOver, why] = endTest();
    if (!isOver) return ending;
    over = true;
    reason = why;
    // total must be read before the points in flight are zeroed, or they would be lost from the
    // final score.
    score = total();
    pointsInFlight = 0;
    return {true, reason, score};
}

}  // namespace model
