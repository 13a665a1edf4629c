/*
 * Chooses the bot's next move from a snapshot of the board, without touching the scene. chooseMove
 * gathers the legal placements and, if the policy allows, single taps, each tried on a copy of the
 * cells to count the lines it completes. While lines are sought a clearing move comes first, then
 * a placement, and last a tap that leads towards a line. The rules are those of BoardRules; the
 * helpers here convert slot arrays to and from its types.
 */
#include "tools/autoplay/BoardPlanner.h"

#include <algorithm>
#include <limits>

#include "game/board/BoardRules.h"

namespace autoplay {
namespace {

using board::kLines;

board::Board boardOf(const std::array<Slots, kCells>& cells) {
    board::Board out;
    for (int c = 0; c < kCells; ++c) out.cells[c].colors = cells[c];
    return out;
}

bool holdsSticks(const Slots& slots) {
    return std::any_of(slots.begin(), slots.end(), [](int c) { return c != kEmpty; });
}

// Fewest taps that bring a stick of `color` (or a magic one) into `angle`; −1 when none can.
int turnsToBring(const Slots& slots, int color, int angle) {
    int best = -1;
    for (int s = 0; s < kSlots; ++s) {
        if (slots[s] == kEmpty || (slots[s] != color && slots[s] != kMagic)) continue;
        // A clockwise turn raises the slot index, and the second modulo keeps the result from
        // going negative: with four slots, a stick in slot 3 wanted at angle 1 gives -2, then 2
        // taps.
        const int t = ((angle - s) % kSlots + kSlots) % kSlots;
        if (best < 0 || t < best) best = t;
    }
    return best;
}

// The piece is dereferenced unchecked and its fitSteps entry used as it stands, so the move must
// have passed the tests in legalPlacements.
std::array<Slots, kCells> afterPlacing(const BoardSnapshot& board, const Move& move) {
    std::array<Slots, kCells> after = board.cells;
    board::Cell cell;
    cell.colors = board.cells[move.cell];
    board::Piece piece;
    piece.colors = *board.pieces[move.piece];
    after[move.cell] = board::placed(cell, piece, board.fitSteps[move.piece][move.cell]).colors;
    return after;
}

template <typename T>
const T& pick(const std::vector<T>& items, engine::RandomGenerator& rng) {
    // The list must not be empty, since the index is drawn below its size.
    return items[rng.below(static_cast<uint32_t>(items.size()))];
}

std::vector<Move> withMostLines(const std::vector<Move>& moves) {
    int most = 0;
    for (const Move& m : moves) most = std::max(most, m.lines);
    std::vector<Move> best;
    // An empty result tells chooseMove that nothing clears; returning the zero-line moves instead
    // would let idle taps compete with placements.
    if (most == 0) return best;
    for (const Move& m : moves)
        if (m.lines == most) best.push_back(m);
    return best;
}

}  // namespace

BoardSnapshot::BoardSnapshot() {
    for (Slots& cell : cells) cell.fill(kEmpty);
    cellIdle.fill(true);
    pieceIdle.fill(true);
    // Zero would mean that a piece fits without turning, so "does not fit" has to be written in.
    for (auto& row : fitSteps) row.fill(-1);
}

Slots turned(const Slots& slots, int steps) {
    board::Cell cell;
    cell.colors = slots;
    return board::turned(cell, steps).colors;
}

int completeLinesThrough(const std::array<Slots, kCells>& cells, int cell) {
    return static_cast<int>(board::completeLinesThrough(boardOf(cells), cell).size());
}

int completableLines(const std::array<Slots, kCells>& cells) {
    const board::Board now = boardOf(cells);
    return static_cast<int>(
        std::count_if(kLines.begin(), kLines.end(), [&](const board::Line& line) { return board::isCompletable(now, line); }));
}

std::vector<Move> legalPlacements(const BoardSnapshot& board) {
    std::vector<Move> moves;
    for (int p = 0; p < kPieces; ++p) {
        // The presence test also covers the dereference in afterPlacing.
        if (!board.pieces[p] || !board.pieceIdle[p]) continue;
        for (int c = 0; c < kCells; ++c) {
            if (board.fitSteps[p][c] < 0) continue;
            Move move{MoveKind::Place, p, c, 0};
            move.lines = completeLinesThrough(afterPlacing(board, move), c);
            moves.push_back(move);
        }
    }
    return moves;
}

std::vector<Move> legalTurns(const BoardSnapshot& board) {
    std::vector<Move> moves;
    for (int c = 0; c < kCells; ++c) {
        if (!board.cellIdle[c] || !holdsSticks(board.cells[c])) continue;
        std::array<Slots, kCells> after = board.cells;
        after[c] = turned(board.cells[c], 1);
        moves.push_back({MoveKind::Turn, -1, c, completeLinesThrough(after, c)});
    }
    return moves;
}

// For each line and candidate colour, adds up the taps its cells need and keeps the smallest
// total: cells needing 0, 1 and 2 taps make 3.
std::optional<Move> turnTowardsLine(const BoardSnapshot& board) {
    int bestTotal = std::numeric_limits<int>::max();
    std::optional<Move> best;
    for (const board::Line& line : kLines) {
        // Candidate colours: every plain colour in the line's cells; magic alone stands for any.
        std::vector<int> colors;
        for (int cell : line.cells)
            for (int c : board.cells[cell])
                if (c != kEmpty && c != kMagic) colors.push_back(c);
        // With magic as the colour, turnsToBring accepts magic sticks alone, so an empty cell
        // still rules the line out.
        if (colors.empty()) colors.push_back(kMagic);
        for (int color : colors) {
            int total = 0;
            int tapCell = -1;
            for (int cell : line.cells) {
                const int t = turnsToBring(board.cells[cell], color, line.slot);
                if (t < 0) {
                    total = -1;
                    break;
                }
                total += t;
                // A busy cell adds to the total but cannot be the one tapped now.
                if (t > 0 && board.cellIdle[cell]) tapCell = cell;
            }
            // Skips a line that lacks the colour in some cell (-1), needs no turn (0), has no idle
            // cell to tap, or does not beat the best so far.
            if (total <= 0 || tapCell < 0 || total >= bestTotal) continue;
            bestTotal = total;
            best = Move{MoveKind::Turn, -1, tapCell, 0};
        }
    }
    if (best) {
        // The last tap towards one line may close it, or another line through the cell.
        std::array<Slots, kCells> after = board.cells;
        after[best->cell] = turned(after[best->cell], 1);
        best->lines = completeLinesThrough(after, best->cell);
    }
    return best;
}

std::optional<Move> chooseMove(const BoardSnapshot& board, const PlanPolicy& policy, engine::RandomGenerator& rng) {
    const std::vector<Move> placements = legalPlacements(board);
    // Placements stay in a list of their own because the fallback below must not pick a tap.
    std::vector<Move> all = placements;
    if (policy.allowTurns) {
        const std::vector<Move> turns = legalTurns(board);
        all.insert(all.end(), turns.begin(), turns.end());
    }

    if (policy.seekLines) {
        const std::vector<Move> clearing = withMostLines(all);
        if (!clearing.empty()) return pick(clearing, rng);
    }
    if (!placements.empty()) {
        if (policy.seekLines) return pick(placements, rng);
        int fewest = std::numeric_limits<int>::max();
        std::vector<Move> jamming;
        for (const Move& m : placements) {
            // A clear reopens the board: last resort.
            const int open = m.lines > 0 ? int(kLines.size()) + 1 : completableLines(afterPlacing(board, m));
            // A lower count drops the moves kept so far and an equal one joins them: counts 5, 3,
            // 3 leave the last two to draw from.
            if (open < fewest) jamming.clear();
            if (open <= fewest) {
                fewest = open;
                jamming.push_back(m);
            }
        }
        return pick(jamming, rng);
    }
    // Nothing fits: only taps can open the board again, and only towards a line that can close.
    if (policy.allowTurns) return turnTowardsLine(board);
    return std::nullopt;
}

}  // namespace autoplay
