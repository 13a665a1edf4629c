/*
 * Takes an offered piece through its drag: taken, lifted, carried, then dropped into a cell or
 * sent home. beginPieceDrag clears the lifted flag and dragPiece sets it, so at the end of a touch
 * the flag tells a drag from a tap. turnToFit comes before dropPieceInto, because the piece must
 * be turned before its sticks go in.
 */
#include "game/play/PieceDrag.h"

#include "engine/Actions.h"
#include "engine/Ref.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/BoardCells.h"
#include "game/progress/SoundManager.h"
#include "game/ui/AnimManager.h"

namespace play {
namespace {
// A tap's jitter stays below this; only a longer move lifts a piece.
constexpr float kLiftThreshold = 5;
// A lifted piece rides this far above the finger, so the finger does not hide it.
constexpr float kLiftGap = 50;
constexpr float kLiftDuration = 0.05f;
constexpr int kDraggedZOrder = 2;
}  // namespace

bool containsLocal(const engine::Node* node, engine::Vec2 world) {
    // Tested in the node's own space, so its position and scale are accounted for.
    const engine::Vec2 p = node->convertToNodeSpace(world);
    const engine::Size& size = node->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
}

SticksGroup* pieceOf(engine::Event* event) { return dynamic_cast<SticksGroup*>(event->getCurrentTarget()); }

bool beginPieceDrag(SticksGroup* group, engine::Touch* touch) {
    if (!group || !group->isIdle() || !containsLocal(group, touch->getLocation())) return false;
    group->setLifted(false);
    group->setLocalZOrder(kDraggedZOrder);
    return true;
}

bool dragPiece(SticksGroup* group, engine::Touch* touch) {
    if (!group) return false;
    // Measured from where the touch began, so a slow drag made of tiny moves still lifts the
    // piece.
    if (touch->getStartLocation().distance(touch->getLocation()) <= kLiftThreshold) return false;

    if (!group->isLifted()) {
        // With the finger 40 above the piece's lower edge, the piece rises 40 + 50 = 90 and that
        // edge ends 50 above the finger.
        const float yLocal = group->convertToNodeSpace(touch->getLocation()).y;
        group->runAction(engine::MoveBy::create(kLiftDuration, {0, yLocal + kLiftGap}));
        group->setLifted(true);
        SoundManager::getInstance()->playSound("stick_move.mp3");
        return false;
    }
    group->setPosition(group->getPosition() + touch->getDelta());
    return true;
}

bool turnToFit(SticksCell* cell, SticksGroup* group) {
    if (!cell || !group || !cell->getBoundingBox().containsPoint(group->getPosition())) return false;
    const int k = fitSteps(cell, group);
    // 0 is a fit without turning, so only negative values are refused.
    if (k < 0) return false;
    group->rotateWhileMove(k);
    return true;
}

void sendPieceHome(SticksGroup* group) {
    group->moveToStartPos();
    SoundManager::getInstance()->playSound("stick_move.mp3");
}

void dropPieceInto(SticksGroup* group, SticksCell* cell, float jellyScale) {
    // Listeners go first, so no new touch can pick up a piece whose sticks are already in the
    // cell.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(group);
    group->dropSticksInto(cell);
    group->removeFromParent();
    AnimManager::getInstance()->createJellyEffect(cell, 1, jellyScale);
}

}  // namespace play
