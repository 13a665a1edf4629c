// Interval actions on one property each, the delay and the instant actions.
#include <algorithm>
#include <cmath>

#include "ActionHelpers.h"
#include "engine/Actions.h"
#include "engine/Node.h"

namespace engine {

using detail::autoreleased;
using detail::lerp;

// --- MoveTo / MoveBy ---------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    // A negative, NaN or infinite duration is logged and becomes 0 in this call, so creation goes
    // on and the move then lands on its first step.
    a->initWithDuration(duration);
    a->end_ = position;
    return autoreleased(a);
}

// Copies the duration and the end, never the start: the copy reads its own start position when it
// is started.
MoveTo* MoveTo::clone() const { return create(duration_, end_); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Read at start rather than at creation, so a move inside a sequence begins wherever the
    // earlier steps left the node, and a repeat begins from the node's position at that moment.
    start_ = target->getPosition();
    delta_ = end_ - start_;
}

// Sets an absolute position: from x 10 to x 30, t = 0.25 gives 15. Anything else that moved the
// node since the last frame is overwritten, unlike in MoveBy.
void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(start_, end_, t));
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return autoreleased(a);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Every run counts its increments from zero. If the value of a finished run with a delta of
    // 100 stayed, the next run at t = 0.1 would move the node by 10 - 100 = -90.
    previous_ = Vec2();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Only the increment since the last frame, so a position set meanwhile is kept.
    Vec2 now = delta_ * t;
    // With a delta of 100, updates at t = 0.25, 0.5 and 1 move the node by 25, 25 and 50; the
    // increments add up to the whole delta.
    target_->setPosition(target_->getPosition() + (now - previous_));
    previous_ = now;
}

// --- ScaleTo -----------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

// Each axis is blended on its own from the scale found at the start: 1 to 3 on x gives 2 at t =
// 0.5, whatever y does.
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(startX_, endX_, t));
    target_->setScaleY(lerp(startY_, endY_, t));
}

// --- RotateTo / RotateBy -----------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->dst_ = degrees;
    return autoreleased(a);
}

RotateTo* RotateTo::clone() const { return create(duration_, dst_); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    start_ = target->getRotation();
    // fmod keeps the sign of the difference, so the result lies between -360 and 360. The next two
    // lines bring it above -180 and up to 180, the shorter way round: 350 to 10 gives -340, then
    // 20; 10 to 350 gives 340, then -20. An exact half turn always ends up as +180.
    diff_ = std::fmod(dst_ - start_, 360.0f);
    if (diff_ > 180) diff_ -= 360;
    if (diff_ <= -180) diff_ += 360;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // The end is the angle asked for, not start + diff: both look the same, but the caller reads
    // back the number it gave.
    target_->setRotation(t >= 1 ? dst_ : start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->delta_ = deltaDegrees;
    return autoreleased(a);
}

RotateBy* RotateBy::clone() const { return create(duration_, delta_); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // As in MoveBy, a restarted run must not subtract what the last one had already turned.
    previous_ = 0;
}

void RotateBy::update(float t) {
    if (!target_) return;
    // The delta is not reduced to one turn, so 720 turns the node twice. Adding only the increment
    // keeps any rotation applied by others meanwhile.
    float now = delta_ * t;
    target_->setRotation(target_->getRotation() + (now - previous_));
    previous_ = now;
}

// --- FadeTo / FadeIn / FadeOut -----------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->to_ = opacity;
    return autoreleased(a);
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // The fade begins at the opacity the node has now, so starting it halfway through another fade
    // causes no jump.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float value = lerp(static_cast<float>(from_), static_cast<float>(to_), t);
    // Rounded rather than cut off: 0 to 255 at t = 0.5 is 127.5 and becomes 128. The clamp comes
    // before the cast, so the value fits the 8 bits it is narrowed to.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    // Only the end value is fixed here; nothing sets the node to 0 first.
    a->to_ = 255;
    return autoreleased(a);
}

FadeIn* FadeIn::clone() const { return create(duration_); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->to_ = 0;
    return autoreleased(a);
}

FadeOut* FadeOut::clone() const { return create(duration_); }

// --- SkewTo ------------------------------------------------------------------------------------

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    auto* a = new SkewTo();
    a->initWithDuration(duration);
    a->endX_ = skewX;
    a->endY_ = skewY;
    return autoreleased(a);
}

SkewTo* SkewTo::clone() const { return create(duration_, endX_, endY_); }

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Both skews are read when the action starts, so a clone or a repeat blends from the node's
    // skew at that time.
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
}

void SkewTo::update(float t) {
    if (!target_) return;
    target_->setSkewX(lerp(startX_, endX_, t));
    target_->setSkewY(lerp(startY_, endY_, t));
}

// --- DelayTime ---------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    // The wait is just the interval's clock running up to the duration. Time past the end counts
    // as overflow, which a sequence hands to its next step.
    a->initWithDuration(duration);
    return autoreleased(a);
}

DelayTime* DelayTime::clone() const { return create(duration_); }

// --- Instant actions: their effect happens in the frame they are reached -----------------------

CallFunc* CallFunc::create(std::function<void()> func) {
    auto* a = new CallFunc();
    a->func_ = std::move(func);
    return autoreleased(a);
}

// Copies the std::function along with the values it captured; objects reached through captured
// pointers or references are shared by both actions.
CallFunc* CallFunc::clone() const { return create(func_); }

// The base call clears the done mark, which lets the same action fire again on the next cycle of a
// repeat.
void CallFunc::startWithTarget(Node* target) { ActionInstant::startWithTarget(target); }

void CallFunc::update(float t) {
    // Calling an empty std::function would throw. The action still counts as carried out, since
    // its step marks it done before update() runs.
    if (!func_) return;
    // A copy: the call may stop and release the action that holds it.
    auto func = func_;
    // Nothing may touch a member after this call, as the action itself may be gone by then.
    func();
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->position_ = position;
    return autoreleased(a);
}

Place* Place::clone() const { return create(position_); }

void Place::startWithTarget(Node* target) { ActionInstant::startWithTarget(target); }

void Place::update(float t) {
    // Sets the position outright, in one step, and does nothing once stop() has cleared the
    // target.
    if (target_) target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }

RemoveSelf* RemoveSelf::clone() const { return create(); }

void RemoveSelf::startWithTarget(Node* target) { ActionInstant::startWithTarget(target); }

void RemoveSelf::update(float t) {
    // Kept as the last statement: the removal may stop this action in turn, and by then the step
    // has already marked it done.
    if (target_) target_->removeFromParentAndCleanup(true);
}

}  // namespace engine
