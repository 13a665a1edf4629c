/*
 * Steps the game frame by frame on request and plays touches and key releases into it. Each input
 * call queues its event on the Director and then runs one frame, so a press and its release fall
 * in different frames. Durations turn into frame counts at 60 per second.
 */
#include "engine/HeadlessLoop.h"

#include <algorithm>
#include <cmath>

namespace engine {

void HeadlessLoop::stepFrame() {
    // An installed step replaces the director's loop call altogether; the frame is counted either
    // way.
    if (frameStep_)
        frameStep_();
    else
        Director::getInstance()->mainLoop(kFrameTime);
    ++frames_;
}

void HeadlessLoop::runFrames(int frames) {
    for (int i = 0; i < frames; ++i) stepFrame();
}

int HeadlessLoop::framesFor(double seconds) {
    // NaN, infinities, zero and negatives give no frames; 0.5 s gives 30, and 0.001 s rounds down
    // to 0.
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    // A script's "wait 1e9" must not wrap around.
    return static_cast<int>(std::min(std::round(seconds * 60.0), 2147483647.0));
}

void HeadlessLoop::runSeconds(double seconds) { runFrames(framesFor(seconds)); }

void HeadlessLoop::touchDown(Vec2 p) {
    Director::getInstance()->queueTouchBegan(touchId_, p);
    stepFrame();
}

void HeadlessLoop::touchMove(Vec2 p) {
    Director::getInstance()->queueTouchMoved(touchId_, p);
    stepFrame();
}

void HeadlessLoop::touchUp(Vec2 p) {
    Director::getInstance()->queueTouchEnded(touchId_, p);
    stepFrame();
}

void HeadlessLoop::touchCancel(Vec2 p) {
    Director::getInstance()->queueTouchCancelled(touchId_, p);
    stepFrame();
}

void HeadlessLoop::tap(Vec2 p) {
    touchDown(p);
    touchUp(p);
}

void HeadlessLoop::drag(Vec2 from, Vec2 to, double seconds) {
    touchDown(from);
    // At least one move, so even a zero-length drag reaches its target before the release. With
    // 0.05 s there are 3 moves, at t = 1/3, 2/3 and 1.
    const int moves = std::max(1, framesFor(seconds));
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        touchMove(from + (to - from) * t);
    }
    touchUp(to);
}

void HeadlessLoop::keyRelease(KeyCode key) {
    Director::getInstance()->queueKeyReleased(key);
    stepFrame();
}

}  // namespace engine
