#pragma once
// What the bot knows of a board and how it chooses a move. Pure: it works on a snapshot, so the
// choice can be checked with boards written out by hand. The rules are the game's own (BoardRules).
#include <array>
#include <optional>
#include <vector>

#include "game/board/Board.h"

#include "engine/Random.h"

namespace autoplay {

constexpr int kCells = board::kCellCount;
constexpr int kSlots = board::kSlotCount;
constexpr int kPieces = board::kPieceCount;
constexpr int kEmpty = board::kNoColor;
constexpr int kMagic = board::kMagicColor;

/// Colour by slot (angle index), kEmpty where there is no stick.
using Slots = std::array<int, kSlots>;

struct BoardSnapshot {
    std::array<Slots, kCells> cells{};
    /// Whether each cell takes a tap now.
    std::array<bool, kCells> cellIdle{};
    std::array<std::optional<Slots>, kPieces> pieces;
    std::array<bool, kPieces> pieceIdle{};
    /// The game's own fitting test per (piece, cell): clockwise steps, or −1.
    std::array<std::array<int, kCells>, kPieces> fitSteps{};

    BoardSnapshot();
};

enum class MoveKind { Place, Turn };

struct Move {
    MoveKind kind = MoveKind::Place;
    int piece = -1;  // slot of the piece placed
    int cell = -1;
    int lines = 0;  // lines the move completes
};

/// The sticks `slots` turned `steps` quarter turns clockwise.
Slots turned(const Slots& slots, int steps);
/// Lines through `cell` that are complete on `cells`, with the game's colour rule.
int completeLinesThrough(const std::array<Slots, kCells>& cells, int cell);
/// Placements the game would accept now, with the lines each completes.
std::vector<Move> legalPlacements(const BoardSnapshot& board);
/// Single taps on idle cells that hold sticks, with the lines each completes.
std::vector<Move> legalTurns(const BoardSnapshot& board);
/// Lines whose three cells still share a colour (magic standing in), by the game-over rule: while
/// one is left the game goes on.
int completableLines(const std::array<Slots, kCells>& cells);
/// A tap that brings a completable line one turn nearer, when no single move clears one.
std::optional<Move> turnTowardsLine(const BoardSnapshot& board);

struct PlanPolicy {
    /// Clear lines when possible (off: place where the fewest lines stay completable, so an
    /// endless game can end).
    bool seekLines = true;
    /// Allow taps when nothing can be placed.
    bool allowTurns = true;
};

/// The move to make, or nothing when the bot should wait (pieces or cells busy, or a stuck board
/// whose game-over check is due).
std::optional<Move> chooseMove(const BoardSnapshot& board, const PlanPolicy& policy, engine::RandomGenerator& rng);

}  // namespace autoplay
