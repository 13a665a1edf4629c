/*
 * Changes a node's position, scale, rotation, opacity, skew or progress over time, and combines
 * such changes in order, side by side, endlessly, on another node or along a reshaped time curve.
 * An action is built by its static create, bound to a node by startWithTarget, then driven by
 * step, which turns elapsed seconds into a progress that update applies. Sequence, Spawn and
 * TargetedAction replace step to drive the actions they hold, while an easing keeps the plain
 * interval clock and reaches its inner action through update. For that reason the containers
 * implement both paths.
 */
#pragma once
// Every concrete action and easing the game uses.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Action.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, end_, delta_;
};

// Adds only the part of delta_ that is new since the last update. With a delta of 100, going from
// progress 0.25 to 0.5 adds 25, so two of these on one node add up.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, previous_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    /// Turns the shorter way to the target angle (degrees, clockwise).
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // diff_ is the signed turn, kept apart from dst_ because the plain difference may go the long
    // way: from 350 to 10 degrees it is +20, not -340.
    float dst_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float delta_ = 0, previous_ = 0;
};

// The opacity parameter is a uint8_t, so an int outside 0..255 wraps before create sees it: 256
// arrives as 0.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t to_ = 255, from_ = 255;
};

// Inherits startWithTarget and update from FadeTo, so only the stored end value sets it apart.
// clone is overridden so that a copy keeps this type.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float skewX, float skewY);
    SkewTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
};

// The curve is pulled towards the control points but need not pass through them. Halfway, the
// start and the end weigh 1/8 each and the control points 3/8 each.
struct BezierConfig {
    Vec2 controlPoint1, controlPoint2, endPosition;
};

/// Cubic Bézier from the node's position to endPosition.
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig config_;
    Vec2 start_;
};

/// A path through points given relative to the node's start, Catmull-Rom style with the caller's
/// tension (cardinal spline); adds its increment each frame.
class CardinalSplineBy : public ActionInterval {
public:
    static CardinalSplineBy* create(float duration, std::vector<Vec2> points, float tension);
    CardinalSplineBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    /// The standard cardinal-spline point between p1 and p2 at t in 0..1.
    static Vec2 cardinalSplineAt(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tension, float t);

protected:
    std::vector<Vec2> points_;
    // 0 gives the Catmull-Rom curve; towards 1 the tangents shrink and the path nears straight
    // lines between the points.
    float tension_ = 0;
    float deltaT_ = 0;
    // Carried between updates so that each frame adds just its own increment; another relative
    // move on the same node then shifts the path instead of being overwritten.
    Vec2 startPosition_, previousPosition_, accumulatedDiff_;
};

/// Animates a ProgressTimer's percentage.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override;
    // The node has to be a ProgressTimer, although the signature accepts any Node.
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float to_ = 0, from_ = 0;
};

// Leaves update as the empty one in Action, so it touches nothing on the node and merely lets its
// clock run.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
};

class Sequence : public ActionInterval {
public:
    static Sequence* create(std::vector<FiniteTimeAction*> actions);
    // Each argument must point to a FiniteTimeAction, so a RepeatForever does not compile here.
    // Nor does a closing nullptr, from which no A can be deduced.
    template <typename... A>
    static Sequence* create(A*... actions) { return create(std::vector<FiniteTimeAction*>{actions...}); }
    ~Sequence() override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    // May run several children in one call. With children of 0.1 s and 0.3 s, a first dt of 0.15
    // finishes the first and gives the remaining 0.05 to the second.
    void step(float dt) override;
    /// Under an easing: runs forward to the eased time (never back).
    void update(float t) override;
    bool isDone() const override;
    void stop() override;

protected:
    // Raw pointers: the vector keeps no child alive by itself, so references need explicit
    // handling, including in the destructor.
    std::vector<FiniteTimeAction*> actions_;
    size_t current_ = 0;
    bool started_ = false;
};

// Runs its children side by side, so it lasts as long as the longest: 0.2 s and 0.5 s together
// take 0.5 s.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::vector<FiniteTimeAction*> actions);
    template <typename... A>
    static Spawn* create(A*... actions) { return create(std::vector<FiniteTimeAction*>{actions...}); }
    ~Spawn() override;
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    /// Under an easing: runs forward to the eased time (never back).
    void update(float t) override;
    bool isDone() const override;
    void stop() override;

protected:
    std::vector<FiniteTimeAction*> actions_;
};

// Derives from Action, not FiniteTimeAction, because it has no duration; it therefore cannot go
// inside a Sequence, Spawn or easing. isDone stays false, so it has to be removed or stopped from
// outside.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;
    RepeatForever* clone() const;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

protected:
    FiniteTimeAction* inner_ = nullptr;
};

/// Runs an action on another node than the one running it.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;
    TargetedAction* clone() const override;
    // The node passed in is the one the ActionManager knows, so pausing that node pauses this
    // action; the inner action works on forcedTarget_.
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    void stop() override;

protected:
    Node* forcedTarget_ = nullptr;
    FiniteTimeAction* action_ = nullptr;
};

// Its duration stays 0, so in a sequence it uses up none of the frame's leftover time. Whatever
// func captures must still be valid when the call is reached.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> func);
    CallFunc* clone() const override;
    void startWithTarget(Node* target) override;
    /// Instants act in update(1), called by their first step, so a paused node waits for them.
    void update(float t) override;

protected:
    std::function<void()> func_;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 position_;
};

/// Removes the node from its parent (with clean-up) when reached.
class RemoveSelf : public ActionInstant {
public:
    // Belongs last in a sequence, since cleaning up the node can stop the very sequence that is
    // running this step.
    static RemoveSelf* create();
    RemoveSelf* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
};

/// Wraps an interval action and reshapes its time curve.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    // Hands the inner action the eased progress instead of stepping it, so the inner action's own
    // clock does not set the pace.
    void update(float t) override;
    void stop() override;
    // Should give 0 at 0 and 1 at 1, or the inner action will not finish at its end value. Values
    // between may leave 0..1.
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* inner);
    ActionInterval* inner_ = nullptr;
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    EaseBackIn* clone() const override;
    float ease(float t) const override;
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut* clone() const override;
    float ease(float t) const override;
};

class EaseBounceInOut : public ActionEase {
public:
    static EaseBounceInOut* create(ActionInterval* action);
    EaseBounceInOut* clone() const override;
    float ease(float t) const override;
};

namespace easing {
// Dips below 0 before rising, so an eased move first backs away from its goal; backOut mirrors
// this by passing 1 and then settling.
float backIn(float t);
float backOut(float t);
float bounceOut(float t);
// Uses a reversed bounce for the first half and bounceOut for the second, each scaled to half the
// range, so they meet at 0.5.
float bounceInOut(float t);
}  // namespace easing

}  // namespace engine
