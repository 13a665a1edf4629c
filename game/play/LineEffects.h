#pragma once
// What a cleared line looks and sounds like, and the flip of the score label that follows it.
// Shared by the play scene and the tutorial, which clear lines the same way.
#include <functional>
#include <vector>

#include "engine/Node.h"

class SticksCell;

namespace play {

/// The score flip calls back this long after it starts.
constexpr float kScoreFlipLanding = 1.2f;

/// Where a cleared line's trails land: the header's "score" label, in `layer`'s space, or the
/// top centre of `layer` when the header has no such label.
engine::Vec2 scoreTarget(const engine::Node* layer, const engine::Node* headerBar);

/// Clears the line's sticks at `angle` from `lineCells` (in line order): each bursts in the line's
/// colour and leaves its cell at once, a trail on `layer` spirals off and flies to `target`, rings
/// spread there, and `soundRunner` plays the take-off and the hit.
void clearLine(engine::Node* layer, engine::Node* soundRunner, const std::vector<SticksCell*>& lineCells, int angle,
               engine::Vec2 target);

/// After 1.0 s the label folds flat in 0.2 s, `onFolded` runs (the new total goes in then), and
/// the label widens to 1.1 in 0.2 s and settles in 0.1 s.
void flipScoreLabel(engine::Node* label, std::function<void()> onFolded);

}  // namespace play
