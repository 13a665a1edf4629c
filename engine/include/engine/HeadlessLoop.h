#pragma once
// Drives the director without a clock: every frame is exactly 1/60 s, and input is given in
// design units (y up). The test fixture, the bot and the scripted driver make their touches
// through it; the driver steps its own frames (a window's real ones) through the same gestures.
#include <cstdint>
#include <functional>

#include "engine/Director.h"
#include "engine/Types.h"

namespace engine {

class HeadlessLoop {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    /// Frames of kFrameTime on the director.
    HeadlessLoop() = default;
    /// Every frame, the gestures' ones included, is `frameStep` instead.
    explicit HeadlessLoop(std::function<void()> frameStep) : frameStep_(std::move(frameStep)) {}

    /// One frame (nothing happens while the director's animation is stopped or it has ended).
    void stepFrame();
    void runFrames(int frames);
    /// round(seconds × 60) frames; negative or non-finite runs none.
    void runSeconds(double seconds);
    /// The number of frames round(seconds × 60), at least 0.
    static int framesFor(double seconds);

    // One raw touch phase, then one frame.
    void touchDown(Vec2 p);
    void touchMove(Vec2 p);
    void touchUp(Vec2 p);
    void touchCancel(Vec2 p);
    /// Down, one frame, up at the same point, one frame.
    void tap(Vec2 p);
    /// Down at `from`, one frame; straight moves, one a frame, for `seconds`; up at `to`; one frame.
    void drag(Vec2 from, Vec2 to, double seconds = 0.3);
    /// Key released, then one frame.
    void keyRelease(KeyCode key);

    /// Frames stepped through this loop.
    uint64_t framesStepped() const { return frames_; }
    /// The touch id used for the single finger.
    void setTouchId(int id) { touchId_ = id; }

private:
    std::function<void()> frameStep_;
    int touchId_ = 0;
    uint64_t frames_ = 0;
};

}  // namespace engine
