#include "tools/autoplay/Gestures.h"

#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "tools/autoplay/SceneQueries.h"

namespace autoplay {
namespace {

// The play scene lifts a piece so that its bottom edge rides this far above the finger: on the
// first move past its tap threshold it moves the piece up by the finger's local y plus 50.
constexpr float kLiftGap = 50;
// That first move must pass the scene's 5-unit threshold.
constexpr float kLiftNudge = 8;
// Well under the 0.5 s after which a piece held over a cell turns itself.
constexpr int kDragFrames = 10;

}  // namespace

bool dragPieceOnto(engine::HeadlessLoop& loop, SticksGroup& piece, const SticksCell& cell) {
    // Positions in the main layer, which holds both; touches in world units.
    const engine::Vec2 home = piece.getPosition();
    const engine::Vec2 target = cell.getPosition();
    const engine::Vec2 down = worldPosition(&piece);
    const engine::Vec2 nudge = down + engine::Vec2{0, kLiftNudge};
    // The scene converts the nudge into the piece's space when it arrives, with the transform
    // the last frame left, which is this one.
    const float rise = piece.convertToNodeSpace(nudge).y + kLiftGap;
    // The lifting move itself moves nothing else; every later move adds its delta.
    const engine::Vec2 release = nudge + (target - home - engine::Vec2{0, rise});

    loop.touchDown(down);
    loop.touchMove(nudge);
    for (int i = 1; i <= kDragFrames; ++i) loop.touchMove(nudge + (release - nudge) * (float(i) / kDragFrames));
    const bool over = cell.getBoundingBox().containsPoint(piece.getPosition());
    loop.touchUp(release);
    return over;
}

}  // namespace autoplay
