// When actions finish: elapsed-time stepping, sequences handing on leftover time, spawns, repeats.
#include <functional>

#include "ActionsFixture.h"
#include "engine/Node.h"

namespace engine::testing {
namespace {

class ActionTimingTest : public ActionsTest {};

// Each case holds a factory rather than a finished action, so the loop builds a new action right
// before handing it to that case's own node.
struct FinishCase {
    const char* name;
    std::function<FiniteTimeAction*()> make;
    int finishFrame;  // at 60 frames a second, started before frame 1
};

TEST_F(ActionTimingTest, ActionFinishesOnTheFrameItsDurationIsReached) {
    // Pairs a scale and a skew of the same length d, so the spawn as a whole also takes d seconds
    // and the five steps below can simply be added up.
    auto jellyStep = [](float d, float sx, float sy, float skew) {
        return Spawn::create(ScaleTo::create(d, sx, sy), SkewTo::create(d, skew, 0));
    };
    // The expected frame is the duration times 60, so 0.5 s gives 30. Actions that take no time
    // still need one frame to be carried out, which is why they finish on frame 1 and not on 0.
    const FinishCase cases[] = {
        {"MoveTo 0.5 s", [] { return MoveTo::create(0.5f, {10, 10}); }, 30},
        {"DelayTime 1 s", [] { return DelayTime::create(1.0f); }, 60},
        {"zero duration", [] { return ScaleTo::create(0, 2); }, 1},
        {"instant", [] { return Place::create({5, 5}); }, 1},
        {"ripple ring steps 10/60 + 11/60 + 6/60 s",
         [] {
             // The lengths are whole frames, 10 + 11 + 6 = 27, written as float fractions that are
             // not exact. Rounding left over from adding them must not leave a sliver of time that
             // pushes the end to frame 28.
             return Sequence::create(ScaleTo::create(10 / 60.0f, 1), ScaleTo::create(11 / 60.0f, 0.7f),
                                     DelayTime::create(6 / 60.0f));
         },
         27},
        {"spawn lasts as long as its longest part",
         [] { return Spawn::create(FadeTo::create(0.1f, 0), ScaleTo::create(0.2f, 3), DelayTime::create(0.05f)); }, 12},
        {"slow jelly: five spawns, 1.0 s in total",
         [&] {
             // 0.125 + 3 * 0.1875 + 0.3125 = 1.0 s, which is 60 frames. A spawn inside a sequence
             // has to report its end on time, or each of the five steps would add its own delay.
             return Sequence::create(jellyStep(0.125f, 1.16f, 0.77f, 1.9f), jellyStep(0.1875f, 0.96f, 1.07f, -3),
                                     jellyStep(0.1875f, 1.03f, 0.89f, 0), jellyStep(0.1875f, 0.99f, 1.01f, 2.5f),
                                     jellyStep(0.3125f, 1, 1, 0));
         },
         60},
    };
    for (const auto& c : cases) {
        // A new node for each case keeps the running count about that one action, so zero means
        // that this action is done.
        Node* node = addNode();
        node->runAction(c.make());
        int frame = framesUntil([&] { return node->getNumberOfRunningActions() == 0; });
        EXPECT_EQ(frame, c.finishFrame) << c.name;
    }
}

// Describes what comes before a call and when the call is due. The call itself is appended by the
// test, because it has to write to the test's own locals.
struct CallCase {
    const char* name;
    std::function<std::vector<FiniteTimeAction*>()> before;  // steps ahead of the call
    int callFrame;
};

TEST_F(ActionTimingTest, CallAfterStepsFiresOnTheFrameTheirTotalIsReached) {
    const CallCase cases[] = {
        {"delay 0.5", [] { return std::vector<FiniteTimeAction*>{DelayTime::create(0.5f)}; }, 30},
        {"two delays of 0.25",
         [] { return std::vector<FiniteTimeAction*>{DelayTime::create(0.25f), DelayTime::create(0.25f)}; }, 30},
        {"the tutorial's many short waits",
         [] {
             std::vector<FiniteTimeAction*> steps;
             // 0.1 has no exact float value, so ten waits in a row gather rounding error. The call
             // is still due on frame 60, not 61.
             for (int i = 0; i < 10; ++i) steps.push_back(DelayTime::create(0.1f));
             return steps;
         },
         60},
        {"a delay of 0.1 then a 0.2 s fade",
         [] { return std::vector<FiniteTimeAction*>{DelayTime::create(0.1f), FadeTo::create(0.2f, 0)}; }, 18},
        {"nothing ahead", [] { return std::vector<FiniteTimeAction*>{}; }, 1},
        {"instants only",
         [] { return std::vector<FiniteTimeAction*>{Place::create({1, 1}), CallFunc::create(nullptr)}; }, 1},
        {"a delay of 0 then 0.5", [] { return std::vector<FiniteTimeAction*>{DelayTime::create(0), DelayTime::create(0.5f)}; }, 30},
    };
    for (const auto& c : cases) {
        Node* node = addNode();
        int calledOn = -1;
        // The frame counter keeps running from case to case, so each case measures from its own
        // start.
        int frameAtStart = frame_;
        auto steps = c.before();
        // The callback runs inside a frame that the counter does not include yet, hence the + 1.
        // With nothing ahead, frame_ still equals frameAtStart and the result is 1.
        steps.push_back(CallFunc::create([&] { calledOn = frame_ + 1 - frameAtStart; }));
        node->runAction(Sequence::create(steps));
        // If the call does not come, calledOn stays at -1 and the comparison below fails with that
        // value.
        framesUntil([&] { return calledOn >= 0; }, 200);
        EXPECT_EQ(calledOn, c.callFrame) << c.name;
    }
}

TEST_F(ActionTimingTest, SequenceHandsLeftoverTimeToTheNextStep) {
    Node* node = addNode();
    node->runAction(Sequence::create(MoveBy::create(0.1f, {100, 0}), MoveBy::create(0.1f, {0, 100})));
    // One frame of 0.15 s: the first move ends at 0.1 and the second gets the other 0.05.
    director()->mainLoop(0.15f);
    // The first move must land on its full distance even though the frame overshoots its end. The
    // second has then run 0.05 of 0.1 s, half of 100.
    EXPECT_NEAR(node->getPositionX(), 100, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 50, 1e-3f);
}

// Two waits of 0.005 s use up 0.01 of the 0.06 s frame, and the calls and the placement take
// nothing, so 0.05 s is left for the move. Dropping the leftover at any step would leave x short
// of 30.
TEST_F(ActionTimingTest, LeftoverRunsThroughSeveralShortStepsInOneFrame) {
    Node* node = addNode();
    std::vector<int> order;
    node->runAction(Sequence::create(DelayTime::create(0.005f), CallFunc::create([&] { order.push_back(1); }),
                                     DelayTime::create(0.005f), CallFunc::create([&] { order.push_back(2); }),
                                     Place::create({0, 40}), MoveBy::create(0.1f, {60, 0})));
    director()->mainLoop(0.06f);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // The move starts from where Place put the node and has no vertical part, so y stays at 40.
    EXPECT_FLOAT_EQ(node->getPositionY(), 40);
    EXPECT_NEAR(node->getPositionX(), 60 * 0.5f, 1e-3f);  // 0.05 s of the 0.1 s move
}

// The inner sequence uses 0.05 + 0.05 = 0.1 s of the 0.15 s frame. The remaining 0.05 s has to
// travel up to the outer sequence, which gives it to the second move: half of 100 is 50.
TEST_F(ActionTimingTest, NestedSequencePassesItsOwnLeftoverOut) {
    Node* node = addNode();
    auto* inner = Sequence::create(DelayTime::create(0.05f), MoveBy::create(0.05f, {10, 0}));
    node->runAction(Sequence::create(inner, MoveBy::create(0.1f, {0, 100})));
    director()->mainLoop(0.15f);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 50, 1e-3f);
}

TEST_F(ActionTimingTest, SpawnRunsItsPartsTogether) {
    Node* node = addNode();
    node->setOpacity(200);
    node->runAction(Spawn::create(ScaleTo::create(0.2f, 2.4f), FadeTo::create(0.1f, 70), SkewTo::create(0, 5, 0)));
    frames(1);
    EXPECT_EQ(node->getSkewX(), 5) << "a part of no time acts on the first frame";
    // Six frames have now passed, 0.1 s. The fade is complete, while the scale is halfway from 1
    // to 2.4, at 1.7. The shorter part ending must not stop the longer one.
    frames(5);
    EXPECT_EQ(node->getOpacity(), 70);
    EXPECT_NEAR(node->getScale(), 1.7f, 1e-4f);
    frames(6);
    EXPECT_FLOAT_EQ(node->getScale(), 2.4f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The cycle takes the callback as an argument, so each case decides where in its cycle the call
// sits. firstCalls lists frame numbers counted from 1, and its length also decides how long the
// case runs.
struct RepeatCase {
    const char* name;
    std::function<FiniteTimeAction*(std::function<void()>)> cycle;
    std::vector<int> firstCalls;
};

// Calls must stay on exact multiples of the period instead of slipping a frame per cycle. With the
// call first, cycle one fires on frame 1 and the next starts at 0.25 s, which is frame 15, so the
// first gap is 14 frames and the later ones 15.
TEST_F(ActionTimingTest, RepeatForeverKeepsItsPeriod) {
    const RepeatCase cases[] = {
        {"wait 0.5 then call",
         [](auto call) { return Sequence::create(DelayTime::create(0.5f), CallFunc::create(call)); },
         {30, 60, 90, 120}},
        {"call then wait 0.25",
         [](auto call) { return Sequence::create(CallFunc::create(call), DelayTime::create(0.25f)); },
         {1, 15, 30, 45}},
        {"tutorial hand: place, fade in, move, fade out, pause",
         [](auto call) {
             // 0.2 + 0.5 + 0.2 + 0.1 = 1.0 s a cycle, so the call at its end comes every 60
             // frames.
             return Sequence::create(Place::create({0, 0}), FadeTo::create(0.2f, 255), MoveTo::create(0.5f, {100, 0}),
                                     FadeTo::create(0.2f, 0), DelayTime::create(0.1f), CallFunc::create(call));
         },
         {60, 120, 180}},
        {"a cycle of no time fires once a frame", [](auto call) { return CallFunc::create(call); }, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        Node* node = addNode();
        std::vector<int> calls;
        const int start = frame_;
        node->runAction(RepeatForever::create(c.cycle([&] { calls.push_back(frame_ + 1 - start); })));
        while (calls.size() < c.firstCalls.size() && frame_ - start < 400) frames(1);
        EXPECT_EQ(calls, c.firstCalls) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << c.name << ": never done";
        // A repeat does not end by itself, and its callback refers to calls and start, which go
        // out of scope with this iteration. Left running, it would write to them during the next
        // case's frames.
        node->stopAllActions();
    }
}

TEST_F(ActionTimingTest, RepeatForeverCarriesLeftoverIntoTheNextCycle) {
    Node* node = addNode();
    Node* twin = addNode({0, 100});
    RepeatForever* repeat = RepeatForever::create(MoveBy::create(0.1f, {10, 0}));
    node->runAction(repeat);
    twin->runAction(repeat->clone());
    // Each full cycle adds 10 because MoveBy is relative, and the half cycle adds 5, which makes
    // 25.
    director()->mainLoop(0.25f);  // two and a half cycles in one frame
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3f);
    EXPECT_NEAR(twin->getPositionX(), 25, 1e-3f) << "the clone repeats on its own";
}

// Ten seconds hold about a million cycles of 1e-5 s. The test leaves open how many of them run in
// that one frame and asks that some do, that the frame returns and that the repeat is still
// running afterwards.
TEST_F(ActionTimingTest, HugeFrameDoesNotHangAShortRepeat) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(1e-5f), CallFunc::create([&] { ++calls; }))));
    director()->mainLoop(10.0f);
    EXPECT_GT(calls, 0);
    frames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTimingTest, TargetedFadeInsRunOneAfterAnother) {
    Node* layer = addNode();
    Node* first = Node::create();
    Node* second = Node::create();
    layer->addChild(first);
    layer->addChild(second);
    first->setOpacity(0);
    second->setOpacity(0);
    layer->runAction(Sequence::create(TargetedAction::create(first, FadeIn::create(0.2f)),
                                      TargetedAction::create(second, FadeIn::create(0.2f))));
    // 12 frames are 0.2 s, exactly the first fade. The second node must still be at 0, and six
    // frames later it is halfway, 127.5, which the tolerance of 1 allows to round either way.
    frames(12);
    EXPECT_EQ(first->getOpacity(), 255);
    EXPECT_EQ(second->getOpacity(), 0);
    frames(6);
    EXPECT_NEAR(second->getOpacity(), 128, 1);
    frames(6);
    EXPECT_EQ(second->getOpacity(), 255);
    EXPECT_EQ(layer->getOpacity(), 255) << "the runner itself is untouched";
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimingTest, PausedFramesDoNotCountTowardsADuration) {
    Node* node = addNode();
    node->runAction(MoveBy::create(0.5f, {30, 0}));
    // 15 frames are 0.25 s, half of the move, so x is 15. The 100 paused frames add nothing, and
    // 15 more frames are needed after resuming.
    frames(15);
    actions()->pauseTarget(node);
    frames(100);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3f);
    actions()->resumeTarget(node);
    EXPECT_EQ(framesUntil([&] { return node->getNumberOfRunningActions() == 0; }), 15);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
}

TEST_F(ActionTimingTest, UnusableDurationsAndNullStepsAreLoggedAndSoftened) {
    Node* node = addNode();
    node->runAction(MoveTo::create(-1, {7, 7}));
    frames(1);
    EXPECT_EQ(node->getPosition(), Vec2(7, 7)) << "a negative duration acts as none";
    EXPECT_TRUE(logged("[action] duration -1"));

    int calls = 0;
    // The list form lets nulls be passed among the steps. They are left out and the remaining call
    // still runs, so this sequence and the spawn below add one call each.
    auto* seq = Sequence::create(std::vector<FiniteTimeAction*>{nullptr, CallFunc::create([&] { ++calls; }), nullptr});
    EXPECT_TRUE(logged("[action] Sequence: null action left out"));
    node->runAction(seq);
    node->runAction(Spawn::create(std::vector<FiniteTimeAction*>{nullptr, CallFunc::create([&] { ++calls; })}));
    frames(1);
    EXPECT_EQ(calls, 2);

    // Null steps in a list can be skipped, but a wrapper with nothing to repeat or no target has
    // nothing to do, so create returns null and logs the reason.
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(TargetedAction::create(nullptr, DelayTime::create(1)), nullptr);
    EXPECT_EQ(TargetedAction::create(node, nullptr), nullptr);
    EXPECT_TRUE(logged("[action] RepeatForever needs"));
    EXPECT_TRUE(logged("[action] TargetedAction needs"));
}

}  // namespace
}  // namespace engine::testing
