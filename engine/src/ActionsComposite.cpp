// Actions made of other actions: sequence, spawn, repeat forever, targeted.
#include <algorithm>
#include <cmath>

#include "ActionHelpers.h"
#include "engine/Actions.h"
#include "engine/Node.h"

namespace engine {

using detail::autoreleased;

namespace {

// For an action without an interval clock, which cannot use advanceClock() to filter its time:
// NaN, infinite and negative steps all become 0.
float sanitizedStep(float dt) { return std::isfinite(dt) && dt > 0 ? dt : 0; }

// Takes one reference on each action kept, to be given back by releaseAll(). Nulls are logged and
// dropped here, so the loops over the steps need no null check.
std::vector<FiniteTimeAction*> retainedSteps(const std::vector<FiniteTimeAction*>& actions, const char* owner) {
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            detail::logAction(format("%s: null action left out", owner));
            continue;
        }
        a->retain();
        kept.push_back(a);
    }
    return kept;
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) a->release();
    // Emptied so that no released pointer stays in the list.
    actions.clear();
}

// The copies are not retained here; the create() that receives them does that, so the list should
// go straight to it.
std::vector<FiniteTimeAction*> clonesOf(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions.size());
    for (const FiniteTimeAction* a : actions) copies.push_back(a->clone());
    return copies;
}

// A container under an easing: time can be sought forwards, never back.
void seekForward(ActionInterval& container, float t) {
    // Turns the fraction into seconds. With a duration of 2 and 0.5 already elapsed, t = 0.5 gives
    // a goal of 1 and a step of 0.5, while t = 0.2 gives 0.4 and is ignored.
    const float goal = t * container.getDuration();
    const float elapsed = container.getElapsed();
    // The second condition serves a container that still has work at its end, such as one of zero
    // length, whose goal never exceeds its elapsed time. It gets a step of 0 so that its instant
    // actions fire.
    if (goal > elapsed || (t >= 1 && !container.isDone())) container.step(std::max(0.0f, goal - elapsed));
}

}  // namespace

// --- Sequence ----------------------------------------------------------------------------------

Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions) {
    auto* s = new Sequence();
    s->actions_ = retainedSteps(actions, "Sequence");
    float total = 0;
    // The total is fixed at creation and only scales seekForward() and the overflow; the end of
    // the sequence is decided by its steps.
    for (const FiniteTimeAction* a : s->actions_) total += a->getDuration();
    s->initWithDuration(total);
    return autoreleased(s);
}

Sequence::~Sequence() { releaseAll(actions_); }

Sequence* Sequence::clone() const { return create(clonesOf(actions_)); }

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No step is started here. Each starts when it is reached, so it reads the node as the steps
    // before it left it.
    current_ = 0;
    started_ = false;
}

void Sequence::step(float dt) {
    if (!target_) return;
    dt = advanceClock(dt);
    Node* target = target_;
    // A callback may stop this sequence or start it again on the same node. The target alone would
    // not show a restart; the changed count does.
    const unsigned run = startCount_;
    float remaining = dt;
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        if (!started_) {
            // Set before the step starts, so a stop() arriving from inside it still reaches that
            // step.
            started_ = true;
            a->startWithTarget(target);
        }
        // Runs even when no time remains, so an instant action fires in the same frame in which
        // the step before it ended.
        a->step(remaining);
        if (!stillRunning(target, run) || !a->isDone()) return;
        // With steps of 0.3 and 0.5 and a dt of 0.4, the first leaves 0.1 and the second begins
        // 0.1 in, so no time is lost between steps.
        remaining = detail::leftoverAfter(a, remaining);
        a->stop();
        ++current_;
        started_ = false;
    }
    // What the last step left over is this sequence's own overflow, for whatever runs it.
    elapsed_ = duration_ + remaining;
}

void Sequence::update(float t) { seekForward(*this, t); }

// Goes by the steps and not the clock, so rounding in the summed duration cannot cut off the last
// one. An empty sequence is done at once.
bool Sequence::isDone() const { return current_ >= actions_.size(); }

void Sequence::stop() {
    // Only the current step can be running: earlier ones were stopped as they finished and later
    // ones have not started.
    if (started_ && current_ < actions_.size()) actions_[current_]->stop();
    started_ = false;
    ActionInterval::stop();
}

// --- Spawn -------------------------------------------------------------------------------------

Spawn* Spawn::create(std::vector<FiniteTimeAction*> actions) {
    auto* s = new Spawn();
    s->actions_ = retainedSteps(actions, "Spawn");
    float longest = 0;
    for (const FiniteTimeAction* a : s->actions_) longest = std::max(longest, a->getDuration());
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn::~Spawn() { releaseAll(actions_); }

Spawn* Spawn::clone() const { return create(clonesOf(actions_)); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // All children start before any is stepped, so each reads the same untouched state of the
    // node.
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::step(float dt) {
    if (!target_) return;
    dt = advanceClock(dt);
    Node* target = target_;
    const unsigned run = startCount_;
    for (FiniteTimeAction* a : actions_) {
        if (a->isDone()) continue;
        // Every child gets the whole dt, as they run side by side; one that finished earlier was
        // skipped above.
        a->step(dt);
        // After a stop or restart from inside the child, the rest of this frame's pass belongs to
        // an old run and is dropped.
        if (!stillRunning(target, run)) return;
        if (a->isDone()) a->stop();
    }
}

void Spawn::update(float t) { seekForward(*this, t); }

bool Spawn::isDone() const {
    // True for an empty list, so a spawn without children ends at once.
    return std::all_of(actions_.begin(), actions_.end(), [](const FiniteTimeAction* a) { return a->isDone(); });
}

void Spawn::stop() {
    for (FiniteTimeAction* a : actions_) a->stop();
    ActionInterval::stop();
}

// --- RepeatForever -----------------------------------------------------------------------------

namespace {
// A cycle this short would restart endlessly within one frame; it restarts once a frame instead.
constexpr float kShortestCycle = 1e-6f;
// Bounds the restarts one huge frame can cause.
constexpr int kMaxCyclesPerStep = 1000;
}  // namespace

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        detail::logAction("RepeatForever needs an action to repeat");
        return nullptr;
    }
    auto* r = new RepeatForever();
    action->retain();
    r->inner_ = action;
    return autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

// The repeated action is never null here, because create() refuses to build a repeat without one.
RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    dt = sanitizedStep(dt);
    Node* target = target_;
    const unsigned run = startCount_;
    inner_->step(dt);
    for (int cycle = 0; stillRunning(target, run) && inner_->isDone(); ++cycle) {
        // Must be read before the restart below, which sets the inner clock back to 0. With a
        // cycle of 0.5 and a step of 1.2 from its start, the leftovers are 0.7 and then 0.2, so
        // the third cycle begins 0.2 in.
        float leftover = detail::leftoverAfter(inner_, dt);
        inner_->stop();
        inner_->startWithTarget(target);
        // Checked after the restart, so the next frame finds a cycle ready to run; the time left
        // in this frame is dropped.
        if (inner_->getDuration() < kShortestCycle || cycle >= kMaxCyclesPerStep) return;
        // Stepped even with nothing left over, so a call at the start of the cycle fires on the
        // frame the previous cycle ended.
        inner_->step(leftover);
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// --- TargetedAction ----------------------------------------------------------------------------

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (!target || !action) {
        detail::logAction("TargetedAction needs a node and an action");
        return nullptr;
    }
    auto* a = new TargetedAction();
    a->initWithDuration(action->getDuration());
    // Held for the action's whole life: a sequence may reach it long after it was made.
    target->retain();
    action->retain();
    // Both pointers are set once and are never null, so the other methods use them unchecked.
    a->forcedTarget_ = target;
    a->action_ = action;
    return autoreleased(a);
}

TargetedAction::~TargetedAction() {
    action_->release();
    forcedTarget_->release();
}

// The copy acts on the same node but has its own clone of the action, since a running action holds
// state.
TargetedAction* TargetedAction::clone() const { return create(forcedTarget_, action_->clone()); }

void TargetedAction::startWithTarget(Node* target) {
    // The node passed in only marks this wrapper as running; the action inside is started on the
    // forced target.
    ActionInterval::startWithTarget(target);
    action_->startWithTarget(forcedTarget_);
}

void TargetedAction::step(float dt) {
    if (!target_) return;
    // The wrapper's clock moves along with the action, so a surrounding sequence can read its
    // overflow. The inner action gets the time already filtered by advanceClock().
    action_->step(advanceClock(dt));
}

void TargetedAction::update(float t) { action_->update(t); }

bool TargetedAction::isDone() const { return action_->isDone(); }

void TargetedAction::stop() {
    action_->stop();
    ActionInterval::stop();
}

}  // namespace engine
