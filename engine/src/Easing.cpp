// Easing curves and the actions that reshape another action's time with them.
#include "ActionHelpers.h"
#include "engine/Actions.h"

namespace engine {

namespace easing {

namespace {
constexpr float kBackOvershoot = 1.70158f;
}  // namespace

// Negative while t is below 1.70158 / 2.70158, about 0.63, so the action first moves backwards: t
// = 0.5 gives about -0.088.
float backIn(float t) { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); }

// Equals 1 - backIn(1 - t), so it passes the goal before settling: t = 0.5 gives about 1.088.
float backOut(float t) {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}

// Four parabolas that meet at 1, with low points at 0.75, 0.9375 and 0.984375 between the bounces.
// Each branch shifts t so that its low point lies at 0.
float bounceOut(float t) {
    constexpr float k = 7.5625f, d = 2.75f;
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

// The first half is bounceOut run backwards, the second runs forwards; both give 0.5 in the
// middle.
float bounceInOut(float t) {
    if (t < 0.5f) return (1 - bounceOut(1 - 2 * t)) * 0.5f;
    return bounceOut(2 * t - 1) * 0.5f + 0.5f;
}

}  // namespace easing

bool ActionEase::initWithAction(ActionInterval* inner) {
    if (!inner) {
        detail::logAction("an easing needs an action to ease");
        return false;
    }
    // The easing lasts as long as the inner action; only the progress within that time is
    // reshaped.
    initWithDuration(inner->getDuration());
    inner->retain();
    inner_ = inner;
    return true;
}

ActionEase::~ActionEase() {
    // Null when initWithAction refused, as create then deletes the object.
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::update(float t) {
    // The ends are pinned: a curve that misses 1 by a rounding step would leave a relative action
    // short of its full amount.
    inner_->update(t <= 0 ? 0 : t >= 1 ? 1 : ease(t));
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

namespace {
ActionInterval* cloneOf(const ActionInterval* inner) {
    // Every interval's clone is of its own class.
    return static_cast<ActionInterval*>(inner->clone());
}
}  // namespace

// Returns null for a null action. The result is autoreleased, so it must be run or retained before
// the pool is next cleared.
EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    auto* e = new EaseBackIn();
    if (!e->initWithAction(action)) {
        delete e;
        return nullptr;
    }
    return detail::autoreleased(e);
}
// The inner action is cloned too, so the copies can run on different targets.
EaseBackIn* EaseBackIn::clone() const { return create(cloneOf(inner_)); }
float EaseBackIn::ease(float t) const { return easing::backIn(t); }

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    auto* e = new EaseBackOut();
    if (!e->initWithAction(action)) {
        delete e;
        return nullptr;
    }
    return detail::autoreleased(e);
}
EaseBackOut* EaseBackOut::clone() const { return create(cloneOf(inner_)); }
float EaseBackOut::ease(float t) const { return easing::backOut(t); }

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* action) {
    auto* e = new EaseBounceInOut();
    if (!e->initWithAction(action)) {
        delete e;
        return nullptr;
    }
    return detail::autoreleased(e);
}
EaseBounceInOut* EaseBounceInOut::clone() const { return create(cloneOf(inner_)); }
float EaseBounceInOut::ease(float t) const { return easing::bounceInOut(t); }

}  // namespace engine
