#pragma once
// Finger gestures on the play scene, worked out from how the scene answers touches.
#include "engine/HeadlessLoop.h"

class SticksCell;
class SticksGroup;

namespace autoplay {

/// Drags an idle offered piece so that its centre comes down over the cell, and lets go; one
/// frame per touch event. False when the piece was not over the cell at the moment of release.
bool dragPieceOnto(engine::HeadlessLoop& loop, SticksGroup& piece, const SticksCell& cell);

}  // namespace autoplay
