/*
 * Builds the cells of a board scene and answers questions about them. A cell's place in the vector
 * is its board index, row * 3 + column, so cells are appended row by row and their order must not
 * change. Colour and fit questions go to the rules in board::, asked of the cells' models.
 */
#include "game/play/BoardCells.h"

#include "engine/Log.h"
#include "game/board/BoardRules.h"
#include "game/board/SticksCell.h"
#include "game/ui/AnimManager.h"

namespace play {

bool addBoardCells(engine::Node* layer, const BoardLayout& layout, unsigned cellColor, float jellyScale,
                   const char* module, BoardCells& cells, const std::function<void(SticksCell*, int row)>& prepare) {
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            SticksCell* cell = SticksCell::create(cellColor);
            if (!cell) {
                // Without its atlas the board cannot be drawn; the rest of the scene still works.
                engine::logError(module, "cannot create a board cell");
                // The vector is now shorter than nine, so later code must not assume a full board.
                return false;
            }
            cell->setPosition(layout.columnX(column), layout.rowY(row));
            layer->addChild(cell, 0);
            cells.emplace_back(cell);
            // By now the cell has its position, parent and board index, so the callback can use
            // all three.
            if (prepare) prepare(cell, row);
            AnimManager::getInstance()->createJellyEffect(cell, 1, jellyScale);
        }
    }
    return true;
}

SticksCell* cellAt(const BoardCells& cells, int index) {
    if (index < 0 || index >= static_cast<int>(cells.size())) return nullptr;
    return cells[index].get();
}

int indexOfCell(const BoardCells& cells, const SticksCell* cell) {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].get() == cell) return static_cast<int>(i);
    return -1;
}

board::Board boardOf(const BoardCells& cells) {
    board::Board board;
    // Bounded by both sizes: a board that was only partly built leaves the remaining model cells
    // at their defaults.
    for (size_t i = 0; i < cells.size() && i < board.cells.size(); ++i) board.cells[i] = cells[i]->getModel();
    return board;
}

ColorCounts countColors(const BoardCells& cells) { return board::countColors(boardOf(cells)); }

int fitSteps(const SticksCell* cell, const SticksGroup* group) {
    if (!cell || !group) return -1;
    return board::fitSteps(cell->getModel(), group->getModel());
}

}  // namespace play
