#pragma once
// The cells of a board scene: laying them out, finding them and counting their colours. The play
// scene and the tutorial keep the same 3 × 3 board.
#include <functional>
#include <vector>

#include "engine/Ref.h"
#include "game/board/Board.h"
#include "game/board/SticksGroup.h"
#include "game/play/BoardLayout.h"

class SticksCell;
namespace engine {
class Node;
}

namespace play {

constexpr int kBoardSize = board::kBoardSize;

using BoardCells = std::vector<engine::RefPtr<SticksCell>>;

/// Makes the cells row by row on `layer` (z-order 0) at the layout's places, each wobbling in;
/// `prepare` sees each cell once it is on the layer. When a cell cannot be made, logs one line
/// under `module` and returns false; the cells made until then stay.
bool addBoardCells(engine::Node* layer, const BoardLayout& layout, unsigned cellColor, float jellyScale,
                   const char* module, BoardCells& cells, const std::function<void(SticksCell*, int row)>& prepare);

/// The cell at a board index, or null outside the board.
SticksCell* cellAt(const BoardCells& cells, int index);
/// Board index of the cell, or −1 when it is not one of these.
int indexOfCell(const BoardCells& cells, const SticksCell* cell);
/// What the cells hold, board order; missing cells read as empty.
board::Board boardOf(const BoardCells& cells);
/// Colour index → sticks of that colour on the cells; magic sticks and empty slots not counted.
ColorCounts countColors(const BoardCells& cells);
/// Fewest clockwise steps (0..3) after which every stick of the piece lands on a free slot of
/// the cell, or −1 (also for a missing cell or piece).
int fitSteps(const SticksCell* cell, const SticksGroup* group);

}  // namespace play
