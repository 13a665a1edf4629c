// Easing curves and eased actions.
#include <functional>

#include "ActionsFixture.h"
#include "engine/Node.h"

namespace engine::testing {
namespace {

// Tests the easing curves first as plain functions of time, then through the actions that wrap
// them. The action tests put a node on the fixture's running scene, wrap a move or turn in an
// easing and step frames of 1/60 s, so durations are chosen to fill whole frames. Position,
// rotation and the count of running actions are then compared with what the curve predicts.
struct CurvePoint {
    const char* curve;
    float (*fn)(float);
    float t;
    float expected;
};

// Reference values worked out by hand from the curve formulas (o = 1.70158).
const CurvePoint kCurvePoints[] = {
    {"backIn", easing::backIn, 0.0f, 0.0f},
    {"backIn", easing::backIn, 0.25f, -0.0641366f},
    {"backIn", easing::backIn, 0.5f, -0.0876975f},
    {"backIn", easing::backIn, 0.75f, 0.1825903f},
    {"backIn", easing::backIn, 1.0f, 1.0f},
    {"backOut", easing::backOut, 0.0f, 0.0f},
    {"backOut", easing::backOut, 0.25f, 0.8174097f},
    {"backOut", easing::backOut, 0.5f, 1.0876975f},
    {"backOut", easing::backOut, 0.75f, 1.0641366f},
    {"backOut", easing::backOut, 1.0f, 1.0f},
    {"bounceOut", easing::bounceOut, 0.0f, 0.0f},
    {"bounceOut", easing::bounceOut, 0.25f, 0.4726562f},
    {"bounceOut", easing::bounceOut, 0.5f, 0.7656250f},
    {"bounceOut", easing::bounceOut, 0.75f, 0.9726562f},
    {"bounceOut", easing::bounceOut, 1.0f, 1.0f},
    {"bounceInOut", easing::bounceInOut, 0.0f, 0.0f},
    {"bounceInOut", easing::bounceInOut, 0.25f, 0.1171875f},
    {"bounceInOut", easing::bounceInOut, 0.5f, 0.5f},
    {"bounceInOut", easing::bounceInOut, 0.75f, 0.8828125f},
    {"bounceInOut", easing::bounceInOut, 1.0f, 1.0f},
};

TEST(EasingCurves, MatchReferenceValues) {
    for (const auto& p : kCurvePoints) {
        // backIn at 0.25 is 0.0625 * (2.70158 * 0.25 - 1.70158) = -0.0641366, so a curve may leave
        // the range 0 to 1. The tolerance allows for float rounding.
        EXPECT_NEAR(p.fn(p.t), p.expected, 2e-6f) << p.curve << " at t = " << p.t;
    }
}

TEST(EasingCurves, BounceOutIsContinuousAtItsBreakpoints) {
    // bounceOut is built from four parabolas that meet at 1 on these edges. A wrong offset in one
    // piece would show as a jump far larger than the slope gives over 2e-5.
    for (float edge : {1 / 2.75f, 2 / 2.75f, 2.5f / 2.75f}) {
        EXPECT_NEAR(easing::bounceOut(edge - 1e-5f), easing::bounceOut(edge + 1e-5f), 1e-3f) << "at " << edge;
    }
}

class EasedActionsTest : public ActionsTest {};

using EaseMaker = std::function<ActionInterval*(ActionInterval*)>;

// `wrap` builds the eased action and `curve` is the function it must follow, so the two have to
// name the same easing.
struct EasedMove {
    const char* name;
    EaseMaker wrap;
    float (*curve)(float);
};

// The popup comes in with back-out and leaves with back-in; sticks turn with bounce-in-out.
TEST_F(EasedActionsTest, EasedMoveFollowsItsCurveAndLandsExactly) {
    const EasedMove cases[] = {
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, easing::backOut},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, easing::backIn},
        {"EaseBounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, easing::bounceInOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode({400, 2000});
        const Vec2 end{400, 640};
        ActionInterval* eased = c.wrap(MoveTo::create(0.6f, end));
        ASSERT_NE(eased, nullptr);
        EXPECT_FLOAT_EQ(eased->getDuration(), 0.6f);
        node->runAction(eased);
        frames(9);  // a quarter of the way
        // For back-in the factor is -0.0641, which puts the node near 2087, above its start at
        // 2000: the overshoot has to reach the node unclamped.
        EXPECT_NEAR(node->getPositionY(), 2000 + (640 - 2000) * c.curve(0.25f), 0.05f);
        frames(26);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "still running on frame 35";
        frames(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "finished on frame 36";
        // Compared without a tolerance, so the last step must land on the target itself and not on
        // a rounded interpolation.
        EXPECT_EQ(node->getPosition(), end);
    }
}

TEST_F(EasedActionsTest, BouncedRotateByEndsExactlyAtItsDelta) {
    const float starts[] = {0, 45, 135, -90};
    for (float start : starts) {
        Node* stick = addNode();
        stick->setRotation(start);
        stick->runAction(EaseBounceInOut::create(RotateBy::create(0.1f, 45)));
        frames(6);
        EXPECT_EQ(stick->getNumberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(stick->getRotation(), start + 45) << "from " << start;
    }
}

// A bounced turn stays a relative change: a rotation set while it runs is kept.
TEST_F(EasedActionsTest, BouncedRotateByComposesWithARotationSetMeanwhile) {
    Node* stick = addNode();
    stick->runAction(EaseBounceInOut::create(RotateBy::create(0.1f, 45)));
    frames(3);
    // Half of the bounce has given 22.5 degrees, so this sets 112.5. The second half adds the
    // other 22.5 and ends at 135.
    stick->setRotation(stick->getRotation() + 90);
    frames(3);
    EXPECT_FLOAT_EQ(stick->getRotation(), 135);
}

TEST_F(EasedActionsTest, EasingAClonedActionGivesAnIndependentCopy) {
    auto* original = EaseBackOut::create(MoveBy::create(0.2f, {100, 0}));
    Node* a = addNode();
    Node* b = addNode({0, 50});
    a->runAction(original);
    // The clone must read its start from `b`. If it shared state with the original, the y of 50
    // would not survive.
    b->runAction(original->clone());
    frames(12);
    EXPECT_FLOAT_EQ(a->getPositionX(), 100);
    EXPECT_FLOAT_EQ(b->getPositionX(), 100);
    EXPECT_FLOAT_EQ(b->getPositionY(), 50);
}

// An easing over a sequence cannot run time backwards, but every step still happens.
TEST_F(EasedActionsTest, EasedSequenceRunsAllItsSteps) {
    Node* node = addNode();
    int calls = 0;
    auto* seq = Sequence::create(MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++calls; }),
                                 MoveBy::create(0.1f, {0, 10}));
    node->runAction(EaseBackIn::create(seq));
    // Back-in stays below 0 until about 0.63 of the time, so the sequence stands at its start for
    // seven of the 12 frames. It passes its middle, where the call sits, between frames 10 (0.38)
    // and 11 (0.65).
    frames(12);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-4f);
}

TEST_F(EasedActionsTest, EasingNothingIsRefusedWithALogLine) {
    EXPECT_EQ(EaseBackIn::create(nullptr), nullptr);
    EXPECT_EQ(EaseBackOut::create(nullptr), nullptr);
    EXPECT_EQ(EaseBounceInOut::create(nullptr), nullptr);
    EXPECT_TRUE(logged("[action] an easing needs an action"));
}

}  // namespace
}  // namespace engine::testing
