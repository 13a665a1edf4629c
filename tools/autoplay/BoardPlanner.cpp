#include "tools/autoplay/BoardPlanner.h"

#include <algorithm>
#include <limits>

namespace autoplay {
namespace {

struct Line {
    std::array<int, 3> cells;
    int angle;  // the slot that points along the line
};

constexpr std::array<Line, 8> kLines{{
    {{0, 1, 2}, 2}, {{3, 4, 5}, 2}, {{6, 7, 8}, 2},  // rows
    {{0, 3, 6}, 0}, {{1, 4, 7}, 0}, {{2, 5, 8}, 0},  // columns
    {{0, 4, 8}, 3},                                  // main diagonal
    {{6, 4, 2}, 1},                                  // anti-diagonal
}};

bool passesThrough(const Line& line, int cell) {
    return std::find(line.cells.begin(), line.cells.end(), cell) != line.cells.end();
}

bool colorsMatch(const std::array<int, 3>& colors) {
    int plain = kEmpty;
    for (int c : colors) {
        if (c == kEmpty) return false;
        if (c == kMagic) continue;
        if (plain != kEmpty && c != plain) return false;
        plain = c;
    }
    return true;
}

bool isComplete(const std::array<Slots, kCells>& cells, const Line& line) {
    return colorsMatch({cells[line.cells[0]][line.angle], cells[line.cells[1]][line.angle],
                        cells[line.cells[2]][line.angle]});
}

bool holdsSticks(const Slots& slots) {
    return std::any_of(slots.begin(), slots.end(), [](int c) { return c != kEmpty; });
}

// Fewest taps that bring a stick of `color` (or a magic one) into `angle`; −1 when none can.
int turnsToBring(const Slots& slots, int color, int angle) {
    int best = -1;
    for (int s = 0; s < kSlots; ++s) {
        if (slots[s] == kEmpty || (slots[s] != color && slots[s] != kMagic)) continue;
        const int t = ((angle - s) % kSlots + kSlots) % kSlots;
        if (best < 0 || t < best) best = t;
    }
    return best;
}

std::vector<int> colorList(const Slots& slots) {
    std::vector<int> list;
    for (int c : slots)
        if (c != kEmpty) list.push_back(c);
    return list;
}

bool sharesAColor(const std::vector<std::vector<int>>& lists) {
    if (lists.empty()) return false;
    std::vector<int> common = lists.front();
    for (size_t i = 1; i < lists.size(); ++i)
        std::erase_if(common, [&](int c) { return std::find(lists[i].begin(), lists[i].end(), c) == lists[i].end(); });
    return !common.empty();
}

// The game's rule: a common colour, or magic sticks standing in for one.
bool lineCompletable(const std::array<Slots, kCells>& cells, const Line& line) {
    std::vector<std::vector<int>> lists;
    for (int cell : line.cells) lists.push_back(colorList(cells[cell]));
    if (sharesAColor(lists)) return true;
    std::erase_if(lists, [](const std::vector<int>& l) { return std::find(l.begin(), l.end(), kMagic) != l.end(); });
    return lists.size() <= 1 || sharesAColor(lists);
}

std::array<Slots, kCells> afterPlacing(const BoardSnapshot& board, const Move& move) {
    std::array<Slots, kCells> after = board.cells;
    const Slots landing = turned(*board.pieces[move.piece], board.fitSteps[move.piece][move.cell]);
    for (int s = 0; s < kSlots; ++s)
        if (landing[s] != kEmpty) after[move.cell][s] = landing[s];
    return after;
}

template <typename T>
const T& pick(const std::vector<T>& items, engine::RandomGenerator& rng) {
    return items[rng.below(static_cast<uint32_t>(items.size()))];
}

std::vector<Move> withMostLines(const std::vector<Move>& moves) {
    int most = 0;
    for (const Move& m : moves) most = std::max(most, m.lines);
    std::vector<Move> best;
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
    for (auto& row : fitSteps) row.fill(-1);
}

Slots turned(const Slots& slots, int steps) {
    Slots out;
    out.fill(kEmpty);
    for (int j = 0; j < kSlots; ++j) out[((j + steps) % kSlots + kSlots) % kSlots] = slots[j];
    return out;
}

int completeLinesThrough(const std::array<Slots, kCells>& cells, int cell) {
    int count = 0;
    for (const Line& line : kLines)
        if (passesThrough(line, cell) && isComplete(cells, line)) ++count;
    return count;
}

int completableLines(const std::array<Slots, kCells>& cells) {
    int count = 0;
    for (const Line& line : kLines)
        if (lineCompletable(cells, line)) ++count;
    return count;
}

std::vector<Move> legalPlacements(const BoardSnapshot& board) {
    std::vector<Move> moves;
    for (int p = 0; p < kPieces; ++p) {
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

std::optional<Move> turnTowardsLine(const BoardSnapshot& board) {
    int bestTotal = std::numeric_limits<int>::max();
    std::optional<Move> best;
    for (const Line& line : kLines) {
        // Candidate colours: every plain colour in the line's cells; magic alone stands for any.
        std::vector<int> colors;
        for (int cell : line.cells)
            for (int c : board.cells[cell])
                if (c != kEmpty && c != kMagic) colors.push_back(c);
        if (colors.empty()) colors.push_back(kMagic);
        for (int color : colors) {
            int total = 0;
            int tapCell = -1;
            for (int cell : line.cells) {
                const int t = turnsToBring(board.cells[cell], color, line.angle);
                if (t < 0) {
                    total = -1;
                    break;
                }
                total += t;
                if (t > 0 && board.cellIdle[cell]) tapCell = cell;
            }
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
