// Dragging offered pieces onto cells, the hover turn, the drop and tapping cells to turn them.
#include "engine/Director.h"
#include "engine/Log.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/BoardCells.h"
#include "game/play/GameScene.h"
#include "game/play/PieceDrag.h"
#include "game/progress/SoundManager.h"

namespace {
// Turns touches into recorded moves: a dragged piece may turn itself to suit the cell it hovers
// over, and is then dropped into a cell or sent home, while a tapped cell turns or takes the
// grenade. hoverCell and hoverGroup carry the hover from the move handler to the delayed turn, and
// lifting or cancelling the touch clears them. For a drop or a cell turn the recorder is asked
// first, and the scene follows only if the step was done.
constexpr float kHoverDelay = 0.5f;

using play::containsLocal;

bool boxContains(const engine::Node* node, engine::Vec2 point) { return node->getBoundingBox().containsPoint(point); }

engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }
}  // namespace

int GameScene::canRotateToPlace(const SticksCell* cell, const SticksGroup* group) {
    return play::fitSteps(cell, group);
}

void GameScene::addTouchEventsToSticksGroup(SticksGroup* group) { play::addPieceTouchListener(this, group); }

bool GameScene::onTouchBeganOnSticksGroup(engine::Touch* touch, engine::Event* event) {
    // Each move restarts the pending end check, so moves made quickly enough after the last one
    // would otherwise go on past the limit.
    if (!takesMoves()) return false;
    return play::beginPieceDrag(play::pieceOf(event), touch);
}

void GameScene::onTouchMovedOnSticksGroup(engine::Touch* touch, engine::Event* event) {
    SticksGroup* group = play::pieceOf(event);
    // dragPiece runs first, so a piece that is not idle can still follow the finger; it just
    // starts no new hover.
    if (!play::dragPiece(group, touch) || !group->isIdle()) return;
    for (const auto& cell : cells) {
        // The piece's own position decides which cell it is over, not the touch point.
        if (!boxContains(cell.get(), group->getPosition())) continue;
        // Without this check every small movement inside one cell would start the delay again, and
        // the turn would wait until the finger kept still.
        if (cell.get() == hoverCell && group == hoverGroup) continue;
        hoverCell = cell.get();
        hoverGroup = group;
        scheduleOnce([this](float dt) { rotateSticksGroup(dt); }, kHoverDelay, kRotateGroupKey);
    }
}

void GameScene::rotateSticksGroup(float) {
    if (!hoverCell || !hoverGroup) return;
    // Leaving a cell for a gap does not clear hoverCell, so the piece may be elsewhere by the time
    // the delay ends.
    if (!boxContains(hoverCell, hoverGroup->getPosition())) return;
    const int k = canRotateToPlace(hoverCell, hoverGroup);
    if (k >= 1) hoverGroup->rotateWhileMove(k);
}

void GameScene::onTouchEndedOnSticksGroup(engine::Touch*, engine::Event* event) {
    SticksGroup* group = play::pieceOf(event);
    // The scheduled turn is not cancelled; with these pointers cleared it returns at once when it
    // fires and cannot turn a piece already let go.
    hoverCell = nullptr;
    hoverGroup = nullptr;
    if (!group || !group->isLifted()) return;

    if (SticksCell* target = findPlaceForMovedSticks(group)) {
        placeSticksGroup(group, target);
    } else {
        play::sendPieceHome(group);
    }
}

void GameScene::onTouchCancelledOnSticksGroup(engine::Touch*, engine::Event* event) {
    SticksGroup* group = play::pieceOf(event);
    hoverCell = nullptr;
    hoverGroup = nullptr;
    if (!group || !group->isLifted()) return;
    // Left where the finger was taken away, the piece would hang over the board.
    play::sendPieceHome(group);
}

SticksCell* GameScene::findPlaceForMovedSticks(SticksGroup* group) {
    // The first cell in board order that accepts the piece wins, even if a later one would fit
    // too.
    for (const auto& cell : cells)
        if (play::turnToFit(cell.get(), group)) return cell.get();
    return nullptr;
}

void GameScene::placeSticksGroup(SticksGroup* group, SticksCell* cell) {
    if (!group || !cell) return;
    // The piece is removed below while its own touch handler may still be running.
    engine::RefPtr<SticksGroup> keepAlive(group);
    const int slot = group->getTag();
    // Hover turns are not recorded as they happen. The recorder gets the slot, the cell and the
    // turn as it stands at the drop, so this call must come before the piece is dissolved into the
    // cell and the slot is dealt again.
    const model::Step step = recorder.place(frame, slot, getCellIndex(cell), turnOfOffered(group));
    if (!step.done) {
        engine::logError("play", "the piece cannot go there: " + step.refusal);
        play::sendPieceHome(group);
        return;
    }
    // Cleared before fillOptions, since offerPiece sets the flag again if a new piece lands in
    // this slot.
    optionSlotFilled[slot] = false;
    play::dropPieceInto(group, cell, jellyScale());
    handleStickCellUpdated(cell, step);
    fillOptions();
    if (gameMode == kGameModeEndless) handleXPIncreased();
    SoundManager::getInstance()->playSound("stick_place.mp3");
}

void GameScene::addTouchEventsToSticksCell(SticksCell* cell) {
    if (!cell) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, cell](engine::Touch* touch, engine::Event*) {
        // An armed cell answers even when the game takes no more moves, because the grenade is a
        // hint and not a turn.
        if (!cell->isGrenadeArmed() && !takesMoves()) return false;
        return cell->isIdle() && containsLocal(cell, touch->getLocation());
    };
    listener->onTouchEnded = [this, cell](engine::Touch* touch, engine::Event*) {
        // Lifting the finger outside the cell abandons the tap, so neither a turn nor a grenade is
        // spent.
        if (containsLocal(cell, touch->getLocation())) {
            if (cell->isGrenadeArmed()) {
                useGrenadeHint(cell);
                return;
            }
            // The model turns first and the node follows only on success, so a refused turn leaves
            // both as they were.
            const model::Step step = recorder.turnCell(frame, getCellIndex(cell));
            if (step.done) {
                cell->rotate();
                handleStickCellUpdated(cell, step);
            }
        }
        hoverCell = nullptr;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, cell);
}
