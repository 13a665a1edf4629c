/*
 * Turns the colours on the board into a table of rising bounds, then rolls against it to colour
 * new pieces. The census is sorted, each colour gets its part of the 40 board shares, and
 * pickColor finds the entry a roll falls in. dealPiece draws the slot order first, then the stick
 * count, then the colours; changing that order would change what a seed deals.
 */
#include "game/board/Dealing.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace board {
namespace {
constexpr int kRandomShare = 60;
constexpr int kBoardShare = 40;
// Below this many sticks on the board the census says too little to steer the colours.
constexpr int kCensusThreshold = 6;
constexpr int kEndlessMode = 1;
}  // namespace

ColorCounts countColors(const Board& board) {
    ColorCounts counts;
    for (const Cell& cell : board.cells)
        for (int color : cell.colors)
            if (color != kNoColor && color != kMagicColor) ++counts[color];
    return counts;
}

int stickCountForRoll(int roll) {
    if (roll <= 10) return 1;
    if (roll <= 65) return 2;
    return 3;
}

// The limits are inclusive: 10 still gives 3, and 11 gives 4. The highest answer, 6, is the last
// palette index.
int maxDealtColor(int gameMode, int curGameXP) {
    if (gameMode != kEndlessMode) return 5;
    if (curGameXP <= 10) return 3;
    if (curGameXP <= 50) return 4;
    if (curGameXP <= 150) return 5;
    return 6;
}

// Bounds are running sums. Counts of 3 and 4 add 3 * 40 / 7 = 17 and 4 * 40 / 7 = 22, giving 60,
// 77, 99, and the last is then raised to 100. With no counts the random entry itself becomes 100.
ColorTable buildColorTable(const std::vector<std::pair<int, int>>& counts) {
    int total = 0;
    for (const auto& [color, count] : counts) total += count;
    ColorTable table;
    table.colors.push_back(kRandomColor);
    table.bounds.push_back(kRandomShare);
    for (const auto& [color, count] : counts) {
        table.colors.push_back(color);
        table.bounds.push_back(table.bounds.back() + (total == 0 ? 0 : count * kBoardShare / total));
    }
    // The integer divisions lose a little; the last entry takes it.
    table.bounds.back() = 100;
    return table;
}

ColorTable censusTable(const ColorCounts& counts) {
    // By colour: a hash map's order differs between standard libraries, and the table's order
    // decides which colour takes what the integer shares lose.
    std::vector<std::pair<int, int>> sorted(counts.begin(), counts.end());
    std::sort(sorted.begin(), sorted.end());
    return buildColorTable(sorted);
}

int pickColor(const ColorTable& table, int roll) {
    for (size_t i = 0; i < table.bounds.size(); ++i) {
        // Bounds never fall, so the first one that reaches the roll owns it: 60 is still random,
        // 61 goes to the first colour.
        if (table.bounds[i] >= roll) return table.colors[i];
    }
    return table.colors.empty() ? kRandomColor : table.colors.back();
}

Piece dealPiece(const ColorCounts& census, int maxColor, engine::RandomGenerator& random) {
    std::array<int, kSlotCount> slots{0, 1, 2, 3};
    // Taking the first n shuffled slots keeps them distinct, so no stick meets an occupied slot.
    random.shuffle(slots.begin(), slots.end());
    const int n = stickCountForRoll(random.intIn(1, 100));
    const int total = std::accumulate(census.begin(), census.end(), 0, [](int sum, const auto& e) { return sum + e.second; });
    const ColorTable table = censusTable(census);

    Piece piece;
    for (int i = 0; i < n; ++i) {
        int color = kRandomColor;
        // Steering needs at least seven non-magic sticks. It costs one draw, and a random result
        // costs a second one below.
        if (total > kCensusThreshold) color = pickColor(table, random.intIn(1, 100));
        if (color == kRandomColor) color = random.intIn(0, maxColor);
        piece.put({color, slots[i]});
    }
    return piece;
}

Piece dealMagicPiece(engine::RandomGenerator& random) {
    Piece piece;
    piece.put({kMagicColor, random.intIn(0, kSlotCount - 1)});
    return piece;
}

}  // namespace board
