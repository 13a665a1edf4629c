// Board layout, restoring a saved endless game, dealing new pieces and the colour census.
#include "engine/Log.h"
#include "engine/Random.h"
#include "game/board/BoardRules.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/BoardCells.h"
#include "game/play/GameScene.h"
#include "game/progress/SavedGame.h"
#include "game/ui/AnimManager.h"

// Builds the cells and offered pieces and keeps two views of one game in step: the nodes on
// mainLayer and the model held by the recorder. Cells come first, because a restore writes into
// them by index; dealing comes last, so that it follows whatever a restore has put in the slots.
// The restore functions write to the model directly and then call resumeRecordHere, whereas a deal
// is made by the recorder and only mirrored in the scene. A piece's tag is its slot number, which
// is how later lookups find it.
void GameScene::loadGameBoard() {
    layOutCells();
    if (gameMode == kGameModeEndless) restoreProgress();
    fillOptions();
    if (gameMode == kGameModeTimed) schedule([this](float dt) { updateTime(dt); }, 1.0f, kUpdateTimeKey);
}

void GameScene::layOutCells() {
    // getOptionSlotPosition reads both layout and optionRowY, so this must run before a piece is
    // restored or dealt.
    layout = BoardLayout::compute(visibleSize.width, visibleSize.height, screenHeightType, headerHeight, bottomMargin);
    controlRowY = layout.controlRowY;
    optionRowY = layout.optionRowY;
    play::addBoardCells(mainLayer, layout, kCellColor, jellyScale(), "play", cells,
                        [this](SticksCell* cell, int) { addTouchEventsToSticksCell(cell); });
}

void GameScene::restoreProgress() {
    std::string error;
    // There are three outcomes: a game to restore, an error to log, or neither, which leaves the
    // fresh board without a message.
    std::optional<SavedGame> saved = readSavedGame(LevelManager::getInstance()->getProgress(), &error);
    if (saved) {
        restoreFrom(*saved);
    } else if (!error.empty()) {
        // The stored text is left as it is: the next save replaces it.
        engine::logError("play", error + "; starting a fresh board");
    }
}

void GameScene::restoreFrom(const SavedGame& saved) {
    model::Game& game = recorder.state();
    if (saved.hasCells) {
        for (size_t i = 0; i < saved.cells.size() && i < cells.size(); ++i) {
            cells[i]->restoreSticks(saved.cells[i]);
            // The model takes what the cell holds after the restore, not the saved value, so scene
            // and model agree whatever restoreSticks made of it.
            game.board.cells[i] = cells[i]->getModel();
        }
    }
    if (saved.hasOptions) {
        // buildSavedGame leaves out empty slots, so the index here is a position in the packed
        // list. With slot 0 empty and slot 1 filled at save time, the piece from slot 1 is
        // options[0] and comes back in slot 0.
        for (size_t i = 0; i < saved.options.size() && i < static_cast<size_t>(kOptionCount); ++i) {
            const int slot = static_cast<int>(i);
            // An entry with no usable stick gives no piece; the slot is dealt afresh.
            if (SticksGroup* group = SticksGroup::restore(saved.options[i], getOptionSlotPosition(slot))) {
                offerPiece(group, slot, 0);
                // offerPiece changes only the scene, so the model's slot is written here;
                // turnOfOffered compares against it when the piece is dropped.
                game.pieces[slot] = group->getModel();
            }
        }
    }
    resumeRecordHere();
}

// The functions here that write through recorder.state() end with this call, because those writes
// are not moves the recorder made itself.
void GameScene::resumeRecordHere() { recorder.resume(recorder.game()); }

void GameScene::restoreCell(int index, const board::Cell& sticks) {
    SticksCell* cell = getCell(index);
    // The return comes before the model is indexed with the same number, so an index without a
    // cell changes nothing.
    if (!cell) return;
    cell->restoreSticks(sticks);
    recorder.state().board.cells[index] = cell->getModel();
    resumeRecordHere();
}

// Empties the slot in the scene, the flag and the model, then fills all three again only if a
// piece could be made. With no piece given, or one that cannot be restored, the slot stays empty
// and the result is null.
SticksGroup* GameScene::restoreOption(int slot, const std::optional<board::Piece>& piece, int zOrder) {
    if (slot < 0 || slot >= kOptionCount) return nullptr;
    if (SticksGroup* old = getOptionPiece(slot)) old->removeFromParent();
    optionSlotFilled[slot] = false;
    recorder.state().pieces[slot].reset();
    SticksGroup* group = piece ? SticksGroup::restore(*piece, getOptionSlotPosition(slot)) : nullptr;
    if (group) {
        // Set down at rest, without the wobble of a deal.
        group->setTag(slot);
        mainLayer->addChild(group, zOrder);
        addTouchEventsToSticksGroup(group);
        optionSlotFilled[slot] = true;
        recorder.state().pieces[slot] = group->getModel();
    }
    resumeRecordHere();
    return group;
}

// The score lives both in the recorder's game and in LevelManager's entry for the current mode,
// and the two are set together. The header label is not touched here.
void GameScene::restoreScore(int score) {
    recorder.state().score = score;
    LevelManager::getInstance()->setScore(gameMode, score);
    resumeRecordHere();
}

void GameScene::fillOptions() {
    // The recorder has already chosen piece and slot; the loop only makes nodes for them. One
    // failed node does not stop the remaining deals.
    for (const model::Deal& deal : recorder.deal(frame, engine::Random::generator())) {
        SticksGroup* group = SticksGroup::createDealt(deal.piece, getOptionSlotPosition(deal.slot));
        if (!group) {
            engine::logError("play", "cannot deal a piece");
            continue;
        }
        offerPiece(group, deal.slot, 1);
    }
}

void GameScene::offerPiece(SticksGroup* group, int slot, int zOrder) {
    // getOptionPiece searches by this tag and placeSticksGroup reads the slot back from it, so it
    // must stay equal to the slot while the piece is on offer.
    group->setTag(slot);
    mainLayer->addChild(group, zOrder);
    addTouchEventsToSticksGroup(group);
    AnimManager::getInstance()->createJellyEffect(group, 2, jellyScale());
    optionSlotFilled[slot] = true;
}

ColorCounts GameScene::getUsedColorSticksCount() const { return board::countColors(getGame().board); }

board::Board GameScene::getBoard() const { return getGame().board; }

std::array<std::optional<board::Piece>, GameScene::kOptionCount> GameScene::getOfferedPieces() const {
    return getGame().pieces;
}

// Compares the node, which may have been turned during the drag, with each turn of the piece as
// the model offers it. The smallest matching turn wins, so a piece that looks the same after
// turning reports 0 if it matches unturned. Gives -1 for a null group, a tag outside the slots, an
// empty slot or no match.
int GameScene::turnOfOffered(const SticksGroup* group) const {
    const int slot = group ? group->getTag() : -1;
    if (slot < 0 || slot >= kOptionCount || !getGame().pieces[slot]) return -1;
    for (int turn = 0; turn < board::kSlotCount; ++turn)
        if (board::turned(*getGame().pieces[slot], turn) == group->getModel()) return turn;
    return -1;
}

engine::Vec2 GameScene::getOptionSlotPosition(int slot) const { return {layout.slotX(slot), optionRowY}; }

SticksGroup* GameScene::getOptionPiece(int slot) const {
    // The cast gives null both for an empty slot and for a child of another type that carries the
    // same tag.
    return dynamic_cast<SticksGroup*>(mainLayer->getChildByTag(slot));
}

SticksCell* GameScene::getCell(int index) const { return play::cellAt(cells, index); }

int GameScene::getCellIndex(const SticksCell* cell) const { return play::indexOfCell(cells, cell); }
