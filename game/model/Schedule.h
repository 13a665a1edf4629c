#pragma once
// What the play scene's timers do to a game, in frames of 1/60 s: the end check 0.5 s after each
// move (1.5 s after one that cleared lines; a later move restarts it) and the timed mode's
// countdown every second. A replay and the plain player run a game's clock with it; the scene's
// own scheduler keeps the same times, which is what makes a record replay.
#include <cstdint>
#include <optional>

#include "game/model/Game.h"

namespace model {

constexpr int64_t kFramesPerSecond = 60;
constexpr int64_t kCheckDelayFrames = 30;
constexpr int64_t kCheckDelayAfterClearFrames = 90;
/// The timed game's end: its last tick.
constexpr int64_t kTimedEndFrame = kSecondsLimit * kFramesPerSecond;

class Schedule {
public:
    /// A placement or tap at `frame` (re)schedules the end check.
    void moved(int64_t frame, bool cleared);
    /// Runs the ticks and the end check due at or before `frame` (they run before anything the
    /// player does in that frame). The frame the game ended at, when it ended.
    std::optional<int64_t> runUntil(Game& game, int64_t frame);
    /// The next frame something is due, or −1.
    int64_t nextDue(const Game& game) const;

private:
    int64_t pendingCheck_ = -1;
    int64_t nextTick_ = kFramesPerSecond;
};

}  // namespace model
