#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "ActionHelpers.h"

namespace engine {

namespace {
// Frames of 1/60 s summed in float miss 0.5 s by a few 1e-8; the action still ends on that frame.
constexpr float kFinishTolerance = 1e-6f;
}  // namespace

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
    ++startCount_;
}

bool Action::stillRunning(Node* target, unsigned startCount) const {
    return target_ == target && startCount_ == startCount;
}

void Action::stop() { target_ = nullptr; }

bool Action::isDone() const { return true; }

bool ActionInterval::initWithDuration(float d) {
    if (!(d >= 0) || !std::isfinite(d)) {
        detail::logAction(format("duration %g is not a usable time; using 0", static_cast<double>(d)));
        d = 0;
    }
    duration_ = d;
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

float ActionInterval::advanceClock(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    firstTick_ = false;
    elapsed_ += dt;
    return dt;
}

void ActionInterval::step(float dt) {
    advanceClock(dt);
    float t = 1;
    if (duration_ > 0 && elapsed_ < duration_ - kFinishTolerance) t = std::min(1.0f, elapsed_ / duration_);
    update(t);
}

bool ActionInterval::isDone() const {
    // Not done before its first step, so a zero-length action still gets its update(1).
    return !firstTick_ && elapsed_ >= duration_ - kFinishTolerance;
}

float ActionInterval::getOverflow() const { return std::max(0.0f, elapsed_ - duration_); }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    if (done_) return;
    // Marked first: the effect may stop or restart this very action.
    done_ = true;
    update(1);
}

}  // namespace engine
