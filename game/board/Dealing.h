#pragma once
// Dealing new pieces: how many sticks, which slots and which colours, steered by the colours
// already on the board. Draws come from the generator handed in (the game passes the shared one),
// in a fixed order, so a seed deals the same pieces.
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Random.h"
#include "game/board/Board.h"

namespace board {

/// Colour index → number of non-magic sticks of that colour on the board.
using ColorCounts = std::unordered_map<int, int>;

/// The dealing weights: entry i is chosen for a roll r in 1..100 when r ≤ bounds[i] and r is
/// above every earlier bound. Colour −1 stands for a random colour.
struct ColorTable {
    std::vector<int> colors;
    std::vector<int> bounds;
};

constexpr int kRandomColor = -1;

/// Sticks on the board by colour; magic sticks and empty slots not counted.
ColorCounts countColors(const Board& board);
/// Sticks in a piece for a roll r in 1..100 (10 % one, 55 % two, 35 % three).
int stickCountForRoll(int roll);
/// Highest colour index a random colour may take (`gameMode` 1 is the endless game).
int maxDealtColor(int gameMode, int curGameXP);
/// Counts in the order given; the last bound is always 100.
ColorTable buildColorTable(const std::vector<std::pair<int, int>>& counts);
/// The census's table, in colour order.
ColorTable censusTable(const ColorCounts& counts);
/// The colour of the first entry whose bound is ≥ roll (kRandomColor for the random share).
int pickColor(const ColorTable& table, int roll);

/// A new piece for a board with this census; random colours go up to `maxColor`.
Piece dealPiece(const ColorCounts& census, int maxColor, engine::RandomGenerator& random);
/// The magic stick, in a random slot.
Piece dealMagicPiece(engine::RandomGenerator& random);

}  // namespace board
