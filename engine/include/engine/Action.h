#pragma once
// Actions change a node over time. Interval actions finish on the frame their elapsed time reaches
// their duration (within 1e-6 s); a sequence hands the leftover time of a step to the next step in
// the same frame. Relative actions (MoveBy, RotateBy, CardinalSplineBy) add their increment each
// frame, so they compose with other changes of the same property.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Node;
class ProgressTimer;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const;
    /// Advances by dt seconds of the action's own time.
    virtual void step(float dt) = 0;
    /// Sets progress 0..1.
    virtual void update(float t) {}
    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    /// False once a callback inside a step stopped this action or started it again.
    bool stillRunning(Node* target, unsigned startCount) const;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
    unsigned startCount_ = 0;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    /// A fresh copy that can run on another target (used by Repeat and Sequence restarts).
    virtual FiniteTimeAction* clone() const = 0;

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return elapsed_; }
    /// Time past the end after the last step (what a sequence passes on).
    float getOverflow() const;

protected:
    bool initWithDuration(float d);
    /// The clock of a step: counts dt (0 when negative or not finite) as elapsed; returns it.
    float advanceClock(float dt);
    float elapsed_ = 0;
    /// Not stepped since the start: even a zero-length action gets its update(1) first.
    bool firstTick_ = true;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

/// Runs the actions of every node; paused per target while the node is not running.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
