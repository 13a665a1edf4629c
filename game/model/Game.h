#pragma once
// A game in progress as one plain value: the board, the two offered pieces, the score with the
// points still flying to it, the mode's limits, the experience gained and the hints used. Its
// transitions are the only way it changes; each says what happened, so a scene can animate it
// and a replay can check it. No nodes, no clock: time comes in as the caller's frames.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "game/board/Board.h"

namespace model {

constexpr int kModeEndless = 1;
constexpr int kModeMoves = 2;
constexpr int kModeTimed = 3;
constexpr bool isValidMode(int mode) { return mode >= kModeEndless && mode <= kModeTimed; }
/// "endless", "moves" or "timed"; empty for anything else.
std::string modeName(int mode);
/// The mode of a name, or 0.
int modeFromName(const std::string& name);

constexpr int kMovesLimit = 150;
constexpr int kSecondsLimit = 150;
inline constexpr const char* kReasonNoMoves = "No Moves!";
inline constexpr const char* kReasonTimeOut = "Time Out!";
/// A game the player left before it ended (an endless session, an abandoned game).
inline constexpr const char* kReasonLeft = "left";

using Pieces = std::array<std::optional<board::Piece>, board::kPieceCount>;

/// A piece dealt into a slot, and where the generator stood just before the deal.
struct Deal {
    int slot = -1;
    board::Piece piece;
    uint64_t position = 0;
    bool operator==(const Deal&) const = default;
};

/// What one transition did.
struct Step {
    bool done = false;
    /// Why nothing happened, when !done.
    std::string refusal;
    /// Lines cleared by the move, by slot, and the points they earn (now in flight).
    std::vector<board::Line> lines;
    int points = 0;
    /// The moves mode counted a move.
    bool moveCounted = false;
    /// A placement empties its slot: deal() fills it.
    int slotToDeal = -1;
    /// The magic stick: where it went and what it is.
    std::optional<Deal> dealt;
};

/// The end test's answer.
struct Ending {
    bool over = false;
    std::string reason;
    /// The final score, points in flight included.
    int score = 0;
};

struct Game {
    int mode = kModeEndless;
    board::Board board;
    Pieces pieces;
    /// Points that have reached the score...
    int score = 0;
    /// ...and points of cleared lines still on their way to it.
    int pointsInFlight = 0;
    int movesLeft = kMovesLimit;
    int secondsLeft = kSecondsLimit;
    /// The endless game's experience so far (it steers the colours dealt), and what this session
    /// added to it.
    int gameXP = 0;
    int xpGained = 0;
    /// Magic sticks and grenades used.
    int hintsUsed = 0;
    bool over = false;
    std::string reason;
    /// An endless placement's experience point counts from the deal after it.
    bool experienceOwed = false;

    /// A new game of the mode; an endless game carries on with the experience it has.
    static Game fresh(int mode, int gameXP = 0);

    /// The score with the points in flight.
    int total() const;
    /// Placements and taps are taken: false once the game is over or a moves game used its last move.
    bool takesMoves() const;
    /// The first empty slot, or −1.
    int emptySlot() const;

    /// Deals a piece into every empty slot, slot 0 first, from the board's census.
    std::vector<Deal> deal(engine::RandomGenerator& random);
    /// Deals into the first empty slot only (a replay checks each deal on its own).
    std::optional<Deal> dealOne(engine::RandomGenerator& random);
    /// The offered piece of `slot`, turned `turn` steps clockwise from how it was dealt, into
    /// `cell`; the lines it completes are cleared.
    Step place(int slot, int cell, int turn);
    /// A tap: the cell's sticks one step clockwise; the lines it completes are cleared.
    Step turnCell(int cell);
    /// The magic stick replaces the piece of a slot drawn from the generator.
    Step useMagic(engine::RandomGenerator& random);
    /// The grenade empties a cell that holds sticks. No move is counted and no line looked for.
    Step useGrenade(int cell);
    /// Points of a clear reach the score.
    void land(int points);
    /// The timed mode's one-second tick; true when the time has run out.
    bool tick();
    /// Whether the game is over by its mode's limit or a stuck board, and why.
    std::pair<bool, std::string> endTest() const;
    /// The end test; when it holds the game ends and the points in flight join the score.
    Ending checkEnd();

    bool operator==(const Game&) const = default;

private:
    Step clearThrough(int cell);
};

}  // namespace model
