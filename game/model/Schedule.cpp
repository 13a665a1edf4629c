/*
 * Keeps two due frames, the pending end check and the next countdown tick, and steps a game from
 * one to the next until the asked frame is passed or the game ends.
 */
#include "game/model/Schedule.h"

#include <algorithm>

namespace model {

void Schedule::moved(int64_t frame, bool cleared) {
    pendingCheck_ = frame + (cleared ? kCheckDelayAfterClearFrames : kCheckDelayFrames);
}

int64_t Schedule::nextDue(const Game& game) const {
    if (game.over) return -1;
    const int64_t tick = game.mode == kModeTimed ? nextTick_ : -1;
    if (tick < 0) return pendingCheck_;
    if (pendingCheck_ < 0) return tick;
    return std::min(tick, pendingCheck_);
}

std::optional<int64_t> Schedule::runUntil(Game& game, int64_t frame) {
    for (int64_t due = nextDue(game); due >= 0 && due <= frame; due = nextDue(game)) {
        // The countdown first: at the last second it ends the game by the clock.
        if (game.mode == kModeTimed && nextTick_ == due) {
            nextTick_ += kFramesPerSecond;
            if (game.tick() && game.checkEnd().over) return due;
        }
        if (pendingCheck_ == due) {
            // Disarmed before the check, or nextDue would keep returning this frame while the game
            // goes on; the next move arms it again.
            pendingCheck_ = -1;
            if (game.checkEnd().over) return due;
        }
    }
    return std::nullopt;
}

}  // namespace model
