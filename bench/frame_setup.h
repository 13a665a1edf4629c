#pragma once
// The board of the four-line clear: one placement on the centre (or one tap on it) completes the
// middle row, the middle column and both diagonals at once, each in its own colour.
#include <cstddef>

#include "engine/HeadlessLoop.h"

class GameScene;
namespace autoplay {
class HeadlessGame;
}

namespace bench {

/// Frames from the placement to the start and to the end of the peak of the effects (0.2–0.5 s).
constexpr int kPeakFirstFrame = 12;
constexpr int kPeakFrames = 18;

/// A new endless play scene on the four-line board (restored from the saved game), running and
/// with its pieces settled. Null when it cannot be made.
GameScene* startFourLineGame(engine::HeadlessLoop& loop);
/// The same on an empty board with two dealt pieces.
GameScene* startEmptyGame(engine::HeadlessLoop& loop);
/// Drags the slot-0 piece onto the centre; true when all four lines went (the board is empty).
bool placeFourLinePiece(engine::HeadlessLoop& loop, GameScene& scene);
/// Puts the four-line sticks back into an empty board with the centre one turn short, so a tap on
/// the centre clears four lines again in the same game.
bool armFourLineTap(GameScene& scene);
/// Taps the centre; true when the four lines went.
bool tapCentre(engine::HeadlessLoop& loop, GameScene& scene);
/// Runs frames until every cell takes taps and both pieces can be picked up (at most 3 s).
void settle(engine::HeadlessLoop& loop, GameScene& scene);

/// Nodes in the running scene's tree.
size_t runningSceneNodes();

}  // namespace bench
