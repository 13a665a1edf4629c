/*
 * Works out the rules on plain board values: where a piece fits, which lines are complete, what
 * they score and whether play can go on. Nothing is changed in place: functions answer new values,
 * so the result of fitSteps feeds placed, and the lines from completeLinesThrough feed cleared.
 */
#include "game/board/BoardRules.h"

#include <algorithm>
#include <limits>

namespace board {

// Answers the fewest turns, 0 to 3, that bring all the piece's sticks onto free slots, or -1 when
// no turn does.
int fitSteps(const Cell& cell, const Piece& piece) {
    for (int k = 0; k < kSlotCount; ++k) {
        const Piece landing = turned(piece, k);
        bool fits = true;
        for (int s = 0; s < kSlotCount; ++s) fits = fits && !(landing.has(s) && cell.has(s));
        if (fits) return k;
    }
    return -1;
}

Cell placed(const Cell& cell, const Piece& piece, int steps) {
    Cell out = cell;
    // All or nothing: one stick that cannot be put gives back the original cell, without those
    // already put into the copy.
    for (const Stick& stick : turned(piece, steps).sticks())
        if (!out.put(stick)) return cell;
    return out;
}

Cell turnedOnce(const Cell& cell) { return turned(cell, 1); }

// Colours 3, 100, 3 match and 3, 100, 4 do not; three magic sticks match too, as does an empty
// span.
bool colorsMatch(std::span<const int> colors) {
    int plain = kNoColor;
    for (int c : colors) {
        if (c == kNoColor) return false;
        if (c == kMagicColor) continue;
        if (plain != kNoColor && c != plain) return false;
        plain = c;
    }
    return true;
}

std::vector<int> lineColors(const Board& board, const Line& line) {
    std::vector<int> colors;
    for (int cell : line.cells) colors.push_back(board.cells[cell].colorAt(line.slot));
    return colors;
}

bool isComplete(const Board& board, const Line& line) { return colorsMatch(lineColors(board, line)); }

std::vector<Line> completeLinesThrough(const Board& board, int cell) {
    std::vector<Line> lines;
    for (const Line& line : kLines)
        if (passesThrough(line, cell) && isComplete(board, line)) lines.push_back(line);
    // A cell lies on at most one line per slot, so no two compare equal: column, anti-diagonal,
    // row, main diagonal.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.slot < b.slot; });
    return lines;
}

Board cleared(const Board& board, std::span<const Line> lines) {
    Board out = board;
    for (const Line& line : lines)
        for (int cell : line.cells) out.cells[cell].colors[line.slot] = kNoColor;
    return out;
}

// One line gives 10, two give 40, three 90, and all four through the centre 160.
int pointsForLines(int lines) { return 10 * lines * lines; }

int addPoints(int score, int points) {
    constexpr int kMax = std::numeric_limits<int>::max();
    // Compared by subtraction, because score + points could itself overflow.
    if (points > 0 && score > kMax - points) return kMax;
    return score + points;
}

std::vector<int> commonElements(const std::vector<std::vector<int>>& lists) {
    if (lists.empty()) return {};
    std::vector<int> common = lists.front();
    for (size_t i = 1; i < lists.size(); ++i) {
        const std::vector<int>& other = lists[i];
        std::erase_if(common, [&](int c) { return std::find(other.begin(), other.end(), c) == other.end(); });
    }
    return common;
}

bool containsCommonColors(const std::vector<std::vector<int>>& lists) {
    if (!commonElements(lists).empty()) return true;
    // Magic sticks stand in for any colour, so only the cells without one have to agree.
    std::vector<std::vector<int>> plain;
    for (const auto& list : lists) {
        if (std::find(list.begin(), list.end(), kMagicColor) == list.end()) plain.push_back(list);
    }
    // A single cell without magic has no other to disagree with, even if its list is empty.
    if (plain.size() <= 1) return true;
    return !commonElements(plain).empty();
}

namespace {
// A cell's colours as bits, the magic stick one of them: a line's test is then a few ANDs (the
// end test runs after every move, and a replay runs thousands of them).
constexpr unsigned kMagicBit = 1u << kPaletteSize;

unsigned colorBits(const Cell& cell) {
    unsigned bits = 0;
    for (int c : cell.colors) {
        if (c == kMagicColor) bits |= kMagicBit;
        else if (c >= 0 && c < kPaletteSize) bits |= 1u << c;
    }
    return bits;
}
}  // namespace

bool isCompletable(const Board& board, const Line& line) {
    // As containsCommonColors over the cells' colour lists.
    unsigned all = ~0u;
    unsigned plain = ~0u;
    int plainCells = 0;
    for (int cell : line.cells) {
        const unsigned bits = colorBits(board.cells[cell]);
        all &= bits;
        if (!(bits & kMagicBit)) {
            plain &= bits;
            ++plainCells;
        }
    }
    // Cells {1, 3}, {magic}, {3} give bits 10, 128 and 8: `all` ends at 0, but `plain` is 10 & 8 =
    // 8, so the line passes. With {1}, {2}, {magic}, `plain` is 2 & 4 = 0 and it fails.
    return all != 0 || plainCells <= 1 || plain != 0;
}

// Stuck takes all three: no empty cell, no offered piece that fits at some turn, and no
// completable line. Absent pieces are skipped.
bool isStuck(const Board& board, std::span<const std::optional<Piece>> pieces) {
    for (const Cell& cell : board.cells) {
        if (cell.empty()) return false;
        for (const std::optional<Piece>& piece : pieces)
            if (piece && fitSteps(cell, *piece) >= 0) return false;
    }
    // Only colours count here, not the slots they are in: turning can bring any stick round.
    return std::none_of(kLines.begin(), kLines.end(), [&](const Line& line) { return isCompletable(board, line); });
}

}  // namespace board
