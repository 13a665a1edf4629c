#pragma once
// The board as plain values: sticks, cells, pieces, the 3 × 3 board and its eight lines. No
// nodes, no drawing; the rules in BoardRules.h and the dealing in Dealing.h work on these.
#include <array>
#include <vector>

namespace board {

constexpr int kSlotCount = 4;
constexpr int kNoColor = -1;
constexpr int kMagicColor = 100;
constexpr int kPaletteSize = 7;
constexpr int kBoardSize = 3;
constexpr int kCellCount = kBoardSize * kBoardSize;
constexpr int kPieceCount = 2;

/// A palette colour 0..6, or the magic stick that matches any colour.
constexpr bool isValidColor(int color) { return (color >= 0 && color < kPaletteSize) || color == kMagicColor; }
/// Slots are the four angles a stick can point at: 0 upright, then 45° steps clockwise.
constexpr bool isValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

struct Stick {
    int color = 0;
    int slot = 0;
    bool operator==(const Stick&) const = default;
};

/// Up to four sticks, at most one a slot: the colour in each slot, kNoColor where it is free.
struct StickSlots {
    std::array<int, kSlotCount> colors{kNoColor, kNoColor, kNoColor, kNoColor};

    bool has(int slot) const { return isValidSlot(slot) && colors[slot] != kNoColor; }
    int colorAt(int slot) const { return isValidSlot(slot) ? colors[slot] : kNoColor; }
    bool empty() const { return count() == 0; }
    int count() const;
    /// The colours present, in slot order.
    std::vector<int> presentColors() const;
    /// The sticks present, in slot order.
    std::vector<Stick> sticks() const;
    /// Puts a valid stick into a free slot; false (nothing changes) otherwise.
    bool put(Stick stick);
    bool operator==(const StickSlots&) const = default;
};

/// One of the nine board cells.
struct Cell : StickSlots {};

/// An offered piece: one to three sticks on distinct slots, or the single magic stick.
struct Piece : StickSlots {
    bool isMagic() const { return count() == 1 && presentColors().front() == kMagicColor; }
};

/// The nine cells in board order: row by row from the top left.
struct Board {
    std::array<Cell, kCellCount> cells{};
    bool operator==(const Board&) const = default;
};

/// The three cells of a line, in the order a clear runs along it, and the slot that points
/// along the line: only sticks in that slot count for it.
struct Line {
    std::array<int, kBoardSize> cells;
    int slot;
};

constexpr int kRowSlot = 2;
constexpr int kColumnSlot = 0;
constexpr int kMainDiagonalSlot = 3;
constexpr int kAntiDiagonalSlot = 1;

/// Every line of the board, once: rows, columns, then the two diagonals.
constexpr std::array<Line, 8> kLines{{
    {{0, 1, 2}, kRowSlot},
    {{3, 4, 5}, kRowSlot},
    {{6, 7, 8}, kRowSlot},
    {{0, 3, 6}, kColumnSlot},
    {{1, 4, 7}, kColumnSlot},
    {{2, 5, 8}, kColumnSlot},
    {{0, 4, 8}, kMainDiagonalSlot},
    {{6, 4, 2}, kAntiDiagonalSlot},
}};

constexpr bool passesThrough(const Line& line, int cell) {
    return line.cells[0] == cell || line.cells[1] == cell || line.cells[2] == cell;
}

}  // namespace board
