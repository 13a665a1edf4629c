// Board layout, restoring a saved endless game, dealing new pieces and the colour census.
#include "engine/Log.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/BoardCells.h"
#include "game/play/GameScene.h"
#include "game/progress/SavedGame.h"
#include "game/ui/AnimManager.h"

// The order matters: restoring needs the cells and the layout, and dealing comes last so that it
// fills just the slots the save left empty and counts the restored colours.
void GameScene::loadGameBoard() {
    layOutCells();
    if (gameMode == kGameModeEndless) restoreProgress();
    fillOptions();
    if (gameMode == kGameModeTimed) schedule([this](float dt) { updateTime(dt); }, 1.0f, kUpdateTimeKey);
}

void GameScene::layOutCells() {
    layout = BoardLayout::compute(visibleSize.width, visibleSize.height, screenHeightType, headerHeight, bottomMargin);
    controlRowY = layout.controlRowY;
    optionRowY = layout.optionRowY;
    // The result is not checked: with fewer than nine cells the scene still opens, and
    // checkGameOver returns early on such a board.
    play::addBoardCells(mainLayer, layout, kCellColor, jellyScale(), "play", cells,
                        [this](SticksCell* cell, int) { addTouchEventsToSticksCell(cell); });
}

void GameScene::restoreProgress() {
    std::string error;
    std::optional<SavedGame> saved = readSavedGame(LevelManager::getInstance()->getProgress(), &error);
    if (saved) {
        // With neither a saved game nor an error there is nothing to report, and the board simply
        // stays empty.
        restoreFrom(*saved);
    } else if (!error.empty()) {
        // The stored text is left as it is: the next save replaces it.
        engine::logError("play", error + "; starting a fresh board");
    }
}

void GameScene::restoreFrom(const SavedGame& saved) {
    if (saved.hasCells) {
        // Saved cells pair with board cells by index; the double bound guards against a short save
        // as well as a short board.
        for (size_t i = 0; i < saved.cells.size() && i < cells.size(); ++i) cells[i]->restoreSticks(saved.cells[i]);
    }
    if (saved.hasOptions) {
        for (size_t i = 0; i < saved.options.size() && i < static_cast<size_t>(kOptionCount); ++i) {
            const int slot = static_cast<int>(i);
            // An entry with no usable stick gives no piece; the slot is dealt afresh.
            if (SticksGroup* group = SticksGroup::restore(saved.options[i], getOptionSlotPosition(slot)))
                offerPiece(group, slot, 0);
        }
    }
}

void GameScene::fillOptions() {
    for (int slot = 0; slot < kOptionCount; ++slot) {
        if (optionSlotFilled[slot]) continue;
        // The census is taken afresh for each slot and covers the board alone, not the piece just
        // dealt to the other slot.
        SticksGroup* group = SticksGroup::create(getUsedColorSticksCount(), getOptionSlotPosition(slot), gameMode);
        if (!group) {
            engine::logError("play", "cannot deal a piece");
            // The slot stays marked empty, so the next call tries it again.
            continue;
        }
        offerPiece(group, slot, 1);
    }
}

// The tag and the flag must agree: getOptionPiece finds the piece by its tag, while fillOptions
// looks at the flag alone. A piece already in the slot has to be removed first, or two children
// would share the tag.
void GameScene::offerPiece(SticksGroup* group, int slot, int zOrder) {
    group->setTag(slot);
    mainLayer->addChild(group, zOrder);
    addTouchEventsToSticksGroup(group);
    AnimManager::getInstance()->createJellyEffect(group, 2, jellyScale());
    optionSlotFilled[slot] = true;
}

ColorCounts GameScene::getUsedColorSticksCount() const { return play::countColors(cells); }

board::Board GameScene::getBoard() const { return play::boardOf(cells); }

std::array<std::optional<board::Piece>, GameScene::kOptionCount> GameScene::getOfferedPieces() const {
    std::array<std::optional<board::Piece>, kOptionCount> pieces;
    for (int slot = 0; slot < kOptionCount; ++slot)
        if (const SticksGroup* group = getOptionPiece(slot)) pieces[slot] = group->getModel();
    return pieces;
}

// Valid once layOutCells has run. With a width of 640 and a spacing of 220 the columns start at x
// = 100, so slot 0 lies at 210 and slot 1 at 430.
engine::Vec2 GameScene::getOptionSlotPosition(int slot) const { return {layout.slotX(slot), optionRowY}; }

SticksGroup* GameScene::getOptionPiece(int slot) const {
    // The cast yields null both for an empty slot and for a child with this tag that is not a
    // piece.
    return dynamic_cast<SticksGroup*>(mainLayer->getChildByTag(slot));
}

SticksCell* GameScene::getCell(int index) const { return play::cellAt(cells, index); }

int GameScene::getCellIndex(const SticksCell* cell) const { return play::indexOfCell(cells, cell); }
