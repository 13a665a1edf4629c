#pragma once
// Dragging an offered piece: lifting it clear of the finger, following it, turning it to fit a
// cell, sending it home and dropping its sticks into a cell. The play scene and the tutorial drag
// pieces the same way; what each one accepts stays with the scene.
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Types.h"
#include "game/board/SticksGroup.h"

class SticksCell;

namespace play {

/// Whether a world point lies on the node's own rectangle (its content size), edges included.
bool containsLocal(const engine::Node* node, engine::Vec2 world);

/// The piece a piece listener's event is for, or null.
SticksGroup* pieceOf(engine::Event* event);

/// Sends the piece's touches, swallowed, to the scene's four piece handlers.
template <typename BoardScene>
void addPieceTouchListener(BoardScene* scene, SticksGroup* group);

/// A touch that starts on an idle piece takes it: not lifted yet, drawn above the other pieces.
bool beginPieceDrag(SticksGroup* group, engine::Touch* touch);

/// Past a tap's jitter the first move lifts the piece above the finger (with its sound) and later
/// moves carry it along. True when this move carried it.
bool dragPiece(SticksGroup* group, engine::Touch* touch);

/// Whether the piece's centre is over the cell and some turn fits it; the piece is then turned.
bool turnToFit(SticksCell* cell, SticksGroup* group);

/// The piece flies back to its slot, with its sound.
void sendPieceHome(SticksGroup* group);

/// The piece's sticks go into the cell, which wobbles, and the piece leaves the board. The caller
/// keeps a reference to the piece until it is done: the piece's own touch handler may be running.
void dropPieceInto(SticksGroup* group, SticksCell* cell, float jellyScale);

template <typename BoardScene>
void addPieceTouchListener(BoardScene* scene, SticksGroup* group) {
    if (!group) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [scene](engine::Touch* t, engine::Event* e) { return scene->onTouchBeganOnSticksGroup(t, e); };
    listener->onTouchMoved = [scene](engine::Touch* t, engine::Event* e) { scene->onTouchMovedOnSticksGroup(t, e); };
    listener->onTouchEnded = [scene](engine::Touch* t, engine::Event* e) { scene->onTouchEndedOnSticksGroup(t, e); };
    listener->onTouchCancelled = [scene](engine::Touch* t, engine::Event* e) { scene->onTouchCancelledOnSticksGroup(t, e); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, group);
}

}  // namespace play
