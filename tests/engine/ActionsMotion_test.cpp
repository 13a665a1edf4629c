// What each action does to its node: absolute changes, relative changes that compose, paths.
#include <cmath>
#include <functional>

#include "ActionsFixture.h"
#include "engine/Node.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

namespace engine::testing {
namespace {

// Tests the effect of single actions on a node's properties, mostly at the half-way frame and at
// the end. Tables give a start, an action and the expected values; a loop makes a new node for the
// cases, runs the action and steps frames of 1/60 s, so 0.5 s is 30 frames. Absolute actions must
// land on their target, while relative ones must add to whatever else moves the node. The spline
// formula is also tested by itself, before the action that follows it.
class ActionMotionTest : public ActionsTest {};

// A snapshot of the properties the actions can change, so that a case also shows that the others
// were left alone. stateOf and the tables fill it by position, so the order of the fields matters.
struct NodeState {
    Vec2 position;
    float scaleX, scaleY, rotation, skewX, skewY;
    int opacity;
};

NodeState stateOf(const Node* n) {
    return {n->getPosition(), n->getScaleX(), n->getScaleY(), n->getRotation(), n->getSkewX(), n->getSkewY(),
            n->getOpacity()};
}

// Opacity is a whole number and may be off by one: FadeIn from 200 is at 227.5 half way, and both
// 227 and 228 must pass.
void expectState(const NodeState& actual, const NodeState& expected, const char* name, const char* when) {
    SCOPED_TRACE(std::string(name) + " " + when);
    EXPECT_NEAR(actual.position.x, expected.position.x, 1e-3f);
    EXPECT_NEAR(actual.position.y, expected.position.y, 1e-3f);
    EXPECT_NEAR(actual.scaleX, expected.scaleX, 1e-5f);
    EXPECT_NEAR(actual.scaleY, expected.scaleY, 1e-5f);
    EXPECT_NEAR(actual.rotation, expected.rotation, 1e-3f);
    EXPECT_NEAR(actual.skewX, expected.skewX, 1e-4f);
    EXPECT_NEAR(actual.skewY, expected.skewY, 1e-4f);
    EXPECT_NEAR(actual.opacity, expected.opacity, 1);
}

// `make` is a factory and not a ready action, because an autoreleased action made with the table
// would not outlast the frames of the earlier cases.
struct ChangeCase {
    const char* name;
    std::function<FiniteTimeAction*()> make;  // all last 0.5 s
    NodeState half, end;                      // from the start state below
};

// Start state: position (100, 200), scale 1, rotation 30, no skew, opacity 200.
TEST_F(ActionMotionTest, EachActionChangesItsPropertyFromTheStartState) {
    // The start state shows in the relative cases: RotateBy -90 from 30 passes -15 and ends at
    // -60, while RotateTo 90 passes 60.
    const ChangeCase cases[] = {
        {"MoveTo", [] { return MoveTo::create(0.5f, {300, 0}); },
         {{200, 100}, 1, 1, 30, 0, 0, 200}, {{300, 0}, 1, 1, 30, 0, 0, 200}},
        {"MoveBy", [] { return MoveBy::create(0.5f, {-40, 60}); },
         {{80, 230}, 1, 1, 30, 0, 0, 200}, {{60, 260}, 1, 1, 30, 0, 0, 200}},
        {"ScaleTo uniform", [] { return ScaleTo::create(0.5f, 2); },
         {{100, 200}, 1.5f, 1.5f, 30, 0, 0, 200}, {{100, 200}, 2, 2, 30, 0, 0, 200}},
        {"ScaleTo x and y", [] { return ScaleTo::create(0.5f, 1.16f, 0.77f); },
         {{100, 200}, 1.08f, 0.885f, 30, 0, 0, 200}, {{100, 200}, 1.16f, 0.77f, 30, 0, 0, 200}},
        {"RotateTo", [] { return RotateTo::create(0.5f, 90); },
         {{100, 200}, 1, 1, 60, 0, 0, 200}, {{100, 200}, 1, 1, 90, 0, 0, 200}},
        {"RotateBy", [] { return RotateBy::create(0.5f, -90); },
         {{100, 200}, 1, 1, -15, 0, 0, 200}, {{100, 200}, 1, 1, -60, 0, 0, 200}},
        {"SkewTo", [] { return SkewTo::create(0.5f, -3, 2); },
         {{100, 200}, 1, 1, 30, -1.5f, 1, 200}, {{100, 200}, 1, 1, 30, -3, 2, 200}},
        {"FadeTo", [] { return FadeTo::create(0.5f, 70); },
         {{100, 200}, 1, 1, 30, 0, 0, 135}, {{100, 200}, 1, 1, 30, 0, 0, 70}},
        {"FadeIn", [] { return FadeIn::create(0.5f); },
         {{100, 200}, 1, 1, 30, 0, 0, 228}, {{100, 200}, 1, 1, 30, 0, 0, 255}},
        {"FadeOut", [] { return FadeOut::create(0.5f); },
         {{100, 200}, 1, 1, 30, 0, 0, 100}, {{100, 200}, 1, 1, 30, 0, 0, 0}},
        {"Place then wait", [] { return Sequence::create(Place::create({5, 6}), DelayTime::create(0.5f)); },
         {{5, 6}, 1, 1, 30, 0, 0, 200}, {{5, 6}, 1, 1, 30, 0, 0, 200}},
    };
    for (const auto& c : cases) {
        Node* node = addNode({100, 200});
        node->setRotation(30);
        node->setOpacity(200);
        node->runAction(c.make());
        frames(15);
        expectState(stateOf(node), c.half, c.name, "half way");
        frames(15);
        expectState(stateOf(node), c.end, c.name, "at the end");
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionMotionTest, AbsoluteActionsLandExactlyOnTheirTargets) {
    Node* node = addNode({0.1f, 0.7f});
    node->setScale(0.3f);
    // None of these durations is a whole number of frames (0.37 s is 22.2), so the last step of
    // each runs past its end and has to be cut off there.
    node->runAction(Spawn::create(MoveTo::create(0.37f, {123.456f, -7.89f}), ScaleTo::create(0.29f, 0.9f, 1.1f),
                                  SkewTo::create(0.31f, 2.5f, 0), FadeTo::create(0.33f, 31)));
    frames(30);
    // Exact comparison: start + (target - start) in floats can miss the target by a rounding
    // error, which is not accepted here.
    EXPECT_EQ(node->getPosition(), Vec2(123.456f, -7.89f));
    EXPECT_EQ(node->getScaleX(), 0.9f);
    EXPECT_EQ(node->getScaleY(), 1.1f);
    EXPECT_EQ(node->getSkewX(), 2.5f);
    EXPECT_EQ(node->getOpacity(), 31);
}

// `half` is the rotation expected midway and reveals the direction of the turn, which the end
// value cannot.
struct TurnCase {
    float start, target, half;
};

TEST_F(ActionMotionTest, RotateToTakesTheShorterWay) {
    // From 350 to 10 the turn is +20 and passes 360, not 0. From 750 to 0 the difference of -750
    // comes down to -30, so half way is 735. A half turn goes the positive way for both 180 and
    // -180.
    const TurnCase cases[] = {
        {350, 10, 360}, {10, 350, 0}, {0, 180, 90}, {0, -180, 90}, {750, 0, 735}, {-45, 270, -67.5f}, {90, 90, 90},
    };
    for (const auto& c : cases) {
        Node* node = addNode();
        node->setRotation(c.start);
        node->runAction(RotateTo::create(0.2f, c.target));
        frames(6);
        EXPECT_NEAR(node->getRotation(), c.half, 1e-3f) << c.start << " -> " << c.target;
        frames(6);
        // The end is the target as given, not an equal angle: the turn from 350 by +20 must read
        // 10 and not 370.
        EXPECT_FLOAT_EQ(node->getRotation(), c.target) << c.start << " -> " << c.target;
    }
}

// A lifted piece keeps following the finger while its lift still runs.
TEST_F(ActionMotionTest, MoveByComposesWithAPositionSetMeanwhile) {
    Node* piece = addNode({100, 100});
    piece->runAction(MoveBy::create(0.1f, {0, 50}));
    frames(3);
    EXPECT_NEAR(piece->getPositionY(), 125, 1e-3f);
    piece->setPosition(300, 400);  // the finger moved
    // Three of the six frames remain, so 25 of the 50 units are added to the new position, giving
    // 425. An action that kept its start would pull the piece back to (100, 150).
    frames(3);
    EXPECT_NEAR(piece->getPositionX(), 300, 1e-4f);
    EXPECT_NEAR(piece->getPositionY(), 425, 1e-3f);
}

TEST_F(ActionMotionTest, TwoRelativeActionsAddUp) {
    Node* node = addNode();
    node->runAction(MoveBy::create(0.5f, {100, 0}));
    // This move ends at frame 15 while the first goes on to frame 30, so the two overlap for only
    // part of the time.
    node->runAction(MoveBy::create(0.25f, {0, -20}));
    node->runAction(RotateBy::create(0.5f, 45));
    node->runAction(RotateBy::create(0.5f, 45));
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), -20, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 90, 1e-3f);
}

TEST_F(ActionMotionTest, BezierPassesItsMidpointAndEndsOnItsEndPoint) {
    const Vec2 start{50, 60};
    // The points are absolute: the check below weighs them with `start` and does not add `start`
    // to them.
    const BezierConfig config{{50, 500}, {-250, 900}, {400, 1200}};
    Node* trail = addNode(start);
    trail->runAction(BezierTo::create(0.5f, config));
    frames(15);
    // At t = 1/2 the cubic weights are 1/8, 3/8, 3/8, 1/8.
    Vec2 mid = (start + config.controlPoint1 * 3 + config.controlPoint2 * 3 + config.endPosition) / 8;
    EXPECT_NEAR(trail->getPositionX(), mid.x, 1e-2f);
    EXPECT_NEAR(trail->getPositionY(), mid.y, 1e-2f);
    frames(15);
    EXPECT_EQ(trail->getPosition(), config.endPosition);
}

// The tension acts through the tangents, whose weights vanish at both ends of a segment. The curve
// therefore meets p1 and p2 even for values outside the usual range.
TEST(CardinalSplineMath, PassesThroughItsInnerPointsForAnyTension) {
    const Vec2 p0{-30, 7}, p1{10, 20}, p2{40, -5}, p3{90, 60};
    for (float tension : {0.0f, 0.5f, 10.0f, -2.0f}) {
        EXPECT_EQ(CardinalSplineBy::cardinalSplineAt(p0, p1, p2, p3, tension, 0), p1) << tension;
        Vec2 end = CardinalSplineBy::cardinalSplineAt(p0, p1, p2, p3, tension, 1);
        EXPECT_NEAR(end.x, p2.x, 1e-4f) << tension;
        EXPECT_NEAR(end.y, p2.y, 1e-4f) << tension;
    }
}

TEST(CardinalSplineMath, TensionTenAtMidSegmentWeighsTheNeighbours) {
    // s = (1 - 10) / 2 = -4.5; at t = 1/2: b1 = b4 = 0.5625, b2 = b3 = -0.0625.
    const Vec2 p0{0, 0}, p1{100, 0}, p2{100, 100}, p3{0, 100};
    Vec2 mid = CardinalSplineBy::cardinalSplineAt(p0, p1, p2, p3, 10, 0.5f);
    // x is 100 * (b2 + b3) = -12.5 and y is 100 * (b3 + b4) = 50. With this tension the outer
    // points outweigh the inner ones, and the curve swings far off the straight line between p1
    // and p2.
    EXPECT_NEAR(mid.x, -12.5f, 1e-4f);
    EXPECT_NEAR(mid.y, 50.0f, 1e-4f);
    // Tension 0 is Catmull-Rom: s = 1/2 gives (p1 + p2) * 9/16 - (p0 + p3) / 16.
    Vec2 smooth = CardinalSplineBy::cardinalSplineAt(p0, p1, p2, p3, 0, 0.5f);
    EXPECT_NEAR(smooth.x, 112.5f, 1e-4f);
    EXPECT_NEAR(smooth.y, 50.0f, 1e-4f);
}

struct SplineSample {
    int frame;  // of 90 for the whole path (30 a segment)
    Vec2 relative;
};

TEST_F(ActionMotionTest, CardinalSplinePathRunsThroughItsPointsRelativeToTheStart) {
    // Four points make three segments of 30 frames each. In the first, p0 and p1 are both point 0,
    // so its middle is x = 100 * (-0.0625 + 0.5625) = 50 and y = 100 * 0.5625 = 56.25.
    const std::vector<Vec2> points{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const SplineSample samples[] = {
        {15, {50, 56.25f}},     // first segment, its outer neighbour clamped to point 0
        {30, {100, 0}},
        {45, {-12.5f, 50}},     // middle segment
        {60, {100, 100}},
        {75, {50, 43.75f}},     // last segment, clamped to point 3
        {90, {0, 100}},
    };
    const Vec2 start{200, 300};
    Node* node = addNode(start);
    node->runAction(CardinalSplineBy::create(1.5f, points, 10));
    int at = 0;
    for (const auto& s : samples) {
        // Steps only the difference from the previous sample, so the samples must be in rising
        // order of frame.
        frames(s.frame - at);
        at = s.frame;
        EXPECT_NEAR(node->getPositionX(), start.x + s.relative.x, 2e-2f) << "frame " << s.frame;
        EXPECT_NEAR(node->getPositionY(), start.y + s.relative.y, 2e-2f) << "frame " << s.frame;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionMotionTest, CardinalSplineComposesWithAMoveMadeMeanwhile) {
    std::vector<Vec2> spiral;
    // One point a degree for two turns, with the radius growing with the angle. With 720 points
    // and 30 frames, a step skips over many segments at once.
    for (int j = 0; j < 720; ++j) {
        float theta = static_cast<float>(j) * 0.017453292f;
        spiral.push_back({5 * theta * std::cos(theta), 5 * theta * std::sin(theta)});
    }
    Node* trail = addNode({400, 400});
    trail->runAction(CardinalSplineBy::create(0.5f, spiral, 10));
    frames(10);
    // Shifts the node a third of the way along. The remaining 20 frames must keep the shift, so
    // the end is the start plus the shift plus the last point.
    trail->setPosition(trail->getPosition() + Vec2(-1000, 30));
    frames(20);
    EXPECT_NEAR(trail->getPositionX(), 400 - 1000 + spiral.back().x, 1e-2f);
    EXPECT_NEAR(trail->getPositionY(), 400 + 30 + spiral.back().y, 1e-2f);
}

TEST_F(ActionMotionTest, CardinalSplineWithoutPointsStandsStill) {
    Node* node = addNode({3, 4});
    node->runAction(CardinalSplineBy::create(0.1f, {}, 10));
    // Checked before a frame is stepped: the problem is reported by the time the action is handed
    // to the node. The action still exists and ends normally.
    EXPECT_TRUE(logged("[action] cardinal spline without points"));
    frames(6);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionMotionTest, ProgressToRunsTheTimersPercentage) {
    ProgressTimer* timer = ProgressTimer::create(Sprite::create());
    ASSERT_NE(timer, nullptr);
    scene_->addChild(timer);
    timer->setPercentage(20);
    timer->runAction(ProgressTo::create(1.0f, 100));
    frames(30);
    // Half of the way from 20 to 100 is 60, so the run starts from the percentage the timer
    // already had.
    EXPECT_NEAR(timer->getPercentage(), 60, 1e-3f);
    frames(30);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
}

TEST_F(ActionMotionTest, ProgressToOnAPlainNodeIsLoggedAndHarmless) {
    Node* node = addNode();
    node->runAction(ProgressTo::create(0.1f, 50));
    frames(6);
    EXPECT_TRUE(logged("[action] ProgressTo runs only on a ProgressTimer"));
    // The action must still run out on the wrong kind of node, or a sequence containing it would
    // never get past it.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionMotionTest, CloneRunsTheSameWayOnAnotherNode) {
    Node* other = addNode();
    const std::function<FiniteTimeAction*()> makers[] = {
        [] { return MoveTo::create(0.2f, {50, 60}); },
        [] { return ScaleTo::create(0.2f, 0.5f, 2); },
        [] { return FadeOut::create(0.2f); },
        [] { return FadeIn::create(0.2f); },
        [] { return RotateTo::create(0.2f, 200); },
        [] { return SkewTo::create(0.2f, 4, -4); },
        [] { return BezierTo::create(0.2f, {{0, 100}, {100, 100}, {100, 0}}); },
        [] { return CardinalSplineBy::create(0.2f, {{0, 0}, {10, 10}, {20, 0}}, 10); },
        [] { return Sequence::create(DelayTime::create(0.1f), MoveBy::create(0.1f, {9, 9})); },
        [] { return Spawn::create(RotateBy::create(0.2f, 45), Place::create({1, 2})); },
        [&] { return TargetedAction::create(other, MoveBy::create(0.2f, {1, 0})); },
        [] { return EaseBounceInOut::create(MoveBy::create(0.2f, {0, 30})); },
    };
    int index = 0;
    for (const auto& make : makers) {
        FiniteTimeAction* original = make();
        // Cloned before the original runs, so the copy cannot take over a start state from node
        // `a`.
        RefPtr<FiniteTimeAction> copy(original->clone());  // outlives the frames before it runs
        ASSERT_NE(copy.get(), original);
        EXPECT_FLOAT_EQ(copy->getDuration(), original->getDuration()) << "maker " << index;
        Node* a = addNode({5, 5});
        Node* b = addNode({5, 5});
        // A middle opacity gives both FadeIn and FadeOut some way to go; from 255, FadeIn would
        // change nothing.
        a->setOpacity(100);
        b->setOpacity(100);
        a->runAction(original);
        frames(3);  // the copy is unaffected by the original having started
        b->runAction(copy.get());
        // The actions last 0.2 s, which is 12 frames, so by now both nodes have finished in spite
        // of the three frames' head start, and their end states can be compared.
        frames(15);
        expectState(stateOf(b), stateOf(a), "clone", std::to_string(index).c_str());
        ++index;
    }
}

}  // namespace
}  // namespace engine::testing
