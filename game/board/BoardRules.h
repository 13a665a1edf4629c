#pragma once
// The rules of the board as pure functions over its values: fitting a piece, placing it, turning
// a cell, the lines a change completes and what their clear takes away, the score of a clear and
// the stuck-board test. The play scene, the tutorial and the autoplay bot all play by these.
#include <optional>
#include <span>
#include <vector>

#include "game/board/Board.h"

namespace board {

/// The sticks turned `steps` quarter turns clockwise (slot s → s + steps); negative steps turn back.
template <typename Slots>
Slots turned(const Slots& slots, int steps) {
    Slots out = slots;
    for (int s = 0; s < kSlotCount; ++s) out.colors[((s + steps) % kSlotCount + kSlotCount) % kSlotCount] = slots.colors[s];
    return out;
}

/// Fewest clockwise steps (0..3) after which every stick of the piece lands on a free slot of
/// the cell, or −1. Colours play no part.
int fitSteps(const Cell& cell, const Piece& piece);
/// The cell with the piece's sticks added after `steps` clockwise turns of the piece; the cell
/// unchanged when they do not all land on free slots.
Cell placed(const Cell& cell, const Piece& piece, int steps);
/// A tap's turn: every stick one slot clockwise.
Cell turnedOnce(const Cell& cell);

/// −1 (an empty slot) never matches; magic (100) matches anything, three magic sticks included.
bool colorsMatch(std::span<const int> colors);
/// The colours a line's cells hold in its slot, in line order.
std::vector<int> lineColors(const Board& board, const Line& line);
bool isComplete(const Board& board, const Line& line);
/// The complete lines through the cell, by slot (a cell's lines never share a slot).
std::vector<Line> completeLinesThrough(const Board& board, int cell);
/// The board once the lines' sticks are gone.
Board cleared(const Board& board, std::span<const Line> lines);

/// Points for clearing `lines` lines at once: 10 × lines².
int pointsForLines(int lines);
/// The score after adding points; it stays at the largest int rather than wrapping.
int addPoints(int score, int points);

/// Entries of the first list found in every other list, in order, repetitions kept.
std::vector<int> commonElements(const std::vector<std::vector<int>>& lists);
/// Whether a line of cells (their colour lists) could still be completed by turning: a colour
/// common to all, or magic sticks standing in for it.
bool containsCommonColors(const std::vector<std::vector<int>>& lists);
/// Whether the line could still be completed by turning its cells.
bool isCompletable(const Board& board, const Line& line);
/// No cell is empty, no offered piece fits any cell under any turn, and no line can be completed
/// by turning: the game cannot go on. A missing piece fits nowhere.
bool isStuck(const Board& board, std::span<const std::optional<Piece>> pieces);

}  // namespace board
