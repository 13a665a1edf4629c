// Keyed timers: intervals, delays, repeats, replacing a pending key, removal from inside a
// callback, pausing targets and per-frame updates.
#include "engine/Scheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Scheduler;
constexpr float kFrame = 1.0f / 60;

class SchedulerTest : public ::testing::Test {
protected:
    // Frame numbers (1-based) on which the timer ran.
    std::vector<int> runFrames(int frames, float dt = kFrame) {
        // Only the record and the frame number start afresh. Time already counted by the scheduler
        // carries over, so a second call can see a timer fire earlier than its full interval.
        fired.clear();
        for (frame = 1; frame <= frames; ++frame) scheduler.update(dt);
        return fired;
    }
    // Reads the frame number when the timer fires, not when the callback is made, so it has to be
    // run through runFrames for the number to mean anything.
    Scheduler::Callback recorder() {
        return [this](float) { fired.push_back(frame); };
    }
    Scheduler scheduler;
    int frame = 0;
    std::vector<int> fired;
    // Only the addresses matter: they identify the owner of a timer, and the values are not used.
    int target = 0, other = 0;
};

TEST_F(SchedulerTest, IntervalDelayAndRepeatDecideTheFramesATimerRunsOn) {
    struct Case {
        const char* what;
        float interval;
        unsigned repeat;
        float delay;
        int frames;
        std::vector<int> expected;
    };
    // At 60 frames a second 0.5 s is 30 frames. Repeat 2 means three runs, on 30, 60 and 90; a
    // delay of 1.0 s with repeat 1 puts the first run on frame 60 and the second one interval
    // later on 90.
    const Case cases[] = {
        {"a 1.0 s repeating timer runs on every 60th frame", 1.0f, Scheduler::kRepeatForever, 0, 185, {60, 120, 180}},
        {"repeat counts the runs after the first", 0.5f, 2, 0, 200, {30, 60, 90}},
        {"repeat 0 is a one-shot", 0.25f, 0, 0, 100, {15}},
        {"the delay comes first, then the interval", 0.5f, 1, 1.0f, 200, {60, 90}},
        {"a one-shot after a delay", 0, 0, 0.5f, 100, {30}},
        {"interval 0 runs every frame", 0, 3, 0, 10, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Scheduler fresh;
        std::vector<int> runs;
        int f = 0;
        fresh.schedule([&](float) { runs.push_back(f); }, &target, c.interval, c.repeat, c.delay, false, "t");
        for (f = 1; f <= c.frames; ++f) fresh.update(kFrame);
        EXPECT_EQ(runs, c.expected) << c.what;
        // A limited timer must have removed itself after its last run, so only the endless one is
        // still known under its key.
        EXPECT_EQ(fresh.isScheduled("t", &target), c.repeat == Scheduler::kRepeatForever) << c.what;
    }
}

TEST_F(SchedulerTest, FrameTimesThatRoundShortStillReachTheInterval) {
    // 60 frames a hair under 1/60 s add up to 0.999994 s: that is the 60th frame, not the 61st.
    const float shortFrame = 1.0f / 60 - 1e-7f;
    scheduler.schedule(recorder(), &target, 1.0f, false, "t");
    EXPECT_EQ(runFrames(61, shortFrame), std::vector<int>{60});
    // The tolerance is no licence to fire early.
    Scheduler fresh;
    int runs = 0;
    fresh.schedule([&](float) { ++runs; }, &target, 1.0f, false, "t");
    // 59 frames slightly over 1/60 s add up to about 0.984 s, which is still most of a frame short
    // of the interval.
    for (int i = 0; i < 59; ++i) fresh.update(1.0f / 60 + 1e-5f);
    EXPECT_EQ(runs, 0);
}

TEST_F(SchedulerTest, ALongFrameRunsTheTimerForEveryIntervalItCovered) {
    std::vector<float> dts;
    scheduler.schedule([&](float dt) { dts.push_back(dt); }, &target, 0.5f, false, "t");
    scheduler.update(1.6f);
    // 1.6 s holds three intervals with 0.1 s left over. Each call is handed the interval of 0.5 s,
    // not the length of the frame.
    EXPECT_EQ(dts, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    scheduler.update(0.4f);  // 0.1 left over + 0.4
    EXPECT_EQ(dts.size(), 4u);

    // A limited timer stops at its count even within one long frame.
    int runs = 0;
    // Repeat 1 allows two runs, although the 10 s frame would have room for a hundred intervals.
    scheduler.schedule([&](float) { ++runs; }, &other, 0.1f, 1, 0, false, "limited");
    scheduler.update(10.0f);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(scheduler.isScheduled("limited", &other));
}

TEST_F(SchedulerTest, SchedulingAPendingKeyAgainRestartsItsDelay) {
    scheduler.schedule(recorder(), &target, 0, 0, 0.5f, false, "hover");
    runFrames(20);
    // Re-armed after 20 frames: the full 0.5 s counts again from here.
    scheduler.schedule(recorder(), &target, 0, 0, 0.5f, false, "hover");
    // Had the first 20 frames still counted, the timer would have fired on frame 10 of this run. A
    // single entry also shows that the new timer replaced the old one instead of joining it.
    EXPECT_EQ(runFrames(100), std::vector<int>{30});
}

TEST_F(SchedulerTest, TheSameKeyOnAnotherTargetIsAnotherTimer) {
    scheduler.schedule(recorder(), &target, 0.5f, false, "t");
    scheduler.schedule(recorder(), &other, 0.5f, false, "t");
    EXPECT_EQ(runFrames(30), (std::vector<int>{30, 30}));
    scheduler.unschedule("t", &target);
    EXPECT_FALSE(scheduler.isScheduled("t", &target));
    EXPECT_TRUE(scheduler.isScheduled("t", &other));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers) {
    int selfRuns = 0, victimRuns = 0, laterRuns = 0;
    // The order of scheduling matters here: all three timers come due in the same frame and "self"
    // goes first, so "victim" is removed while it is waiting for its turn. "later" shows that the
    // pass goes on after the removals; 60 frames are 1 s, or ten intervals of 0.1 s.
    scheduler.schedule(
        [&](float) {
            ++selfRuns;
            scheduler.unschedule("self", &target);
            scheduler.unschedule("victim", &target);
        },
        &target, 0.1f, false, "self");
    scheduler.schedule([&](float) { ++victimRuns; }, &target, 0.1f, false, "victim");
    scheduler.schedule([&](float) { ++laterRuns; }, &other, 0.1f, false, "later");
    for (int i = 0; i < 60; ++i) scheduler.update(kFrame);
    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(victimRuns, 0) << "removed before its turn in the same frame";
    EXPECT_EQ(laterRuns, 10);
}

TEST_F(SchedulerTest, ACallbackMayRearmItsOwnKey) {
    // The pattern of a self-renewing one-shot: it must keep going, one run per delay.
    std::function<void(float)> step = [&](float) {
        fired.push_back(frame);
        scheduler.schedule(step, &target, 0, 0, 0.25f, false, "again");
    };
    scheduler.schedule(step, &target, 0, 0, 0.25f, false, "again");
    EXPECT_EQ(runFrames(62), (std::vector<int>{15, 30, 45, 60}));
}

TEST_F(SchedulerTest, UnschedulingEverythingOfATargetFromItsCallbackIsSafe) {
    int runs = 0;
    // Both timers are due in the same frame, so the first must stop the second from running as
    // well as end its own.
    scheduler.schedule([&](float) { ++runs; scheduler.unscheduleAllForTarget(&target); }, &target, 0.1f, false, "a");
    scheduler.schedule([&](float) { ++runs; }, &target, 0.1f, false, "b");
    runFrames(30);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(scheduler.isScheduled("b", &target));
}

TEST_F(SchedulerTest, APausedTargetNeitherRunsNorCountsTime) {
    scheduler.schedule(recorder(), &target, 0.5f, false, "t");
    runFrames(20);
    scheduler.pauseTarget(&target);
    EXPECT_TRUE(scheduler.isTargetPaused(&target));
    runFrames(100);
    EXPECT_TRUE(fired.empty());
    scheduler.resumeTarget(&target);
    // The interval is 30 frames and 20 had passed before the pause, so the first run comes after
    // 10 more and the next a full 30 later. The 100 paused frames add nothing.
    EXPECT_EQ(runFrames(40), (std::vector<int>{10, 40})) << "the 20 frames before the pause still count";
}

TEST_F(SchedulerTest, ATargetPausedBeforeItHasTimersStaysPaused) {
    // The pause is remembered for a target the scheduler has no timers for yet, and it applies to
    // the timer added next.
    scheduler.pauseTarget(&target);
    scheduler.schedule(recorder(), &target, 0.1f, false, "t");
    EXPECT_TRUE(runFrames(30).empty());
    scheduler.schedule(recorder(), &other, 0.1f, true, "t");
    EXPECT_TRUE(runFrames(30).empty()) << "scheduled paused";
    scheduler.resumeTarget(&other);
    // Six frames make up the 0.1 s interval. The first target is still paused, so the single run
    // belongs to the other one.
    EXPECT_EQ(runFrames(6).size(), 1u);
}

TEST_F(SchedulerTest, PerFrameUpdatesRunByPriorityBeforeTheTimers) {
    std::vector<std::string> order;
    scheduler.schedule([&](float) { order.push_back("timer"); }, &target, 0, false, "t");
    scheduler.scheduleUpdate([&](float) { order.push_back("late"); }, &other, 5, false);
    scheduler.scheduleUpdate([&](float) { order.push_back("early"); }, &target, -5, false);
    int third = 0;
    scheduler.scheduleUpdate([&](float) { order.push_back("zero"); }, &third, 0, false);
    scheduler.update(kFrame);
    // Lower priorities run first and the timer comes last, although it was scheduled before all
    // the updates.
    EXPECT_EQ(order, (std::vector<std::string>{"early", "zero", "late", "timer"}));

    order.clear();
    scheduler.unscheduleUpdate(&other);
    scheduler.pauseTarget(&third);
    scheduler.update(kFrame);
    // One update has been unscheduled and one paused, which leaves the update and the timer of the
    // first target.
    EXPECT_EQ(order, (std::vector<std::string>{"early", "timer"}));
}

TEST_F(SchedulerTest, BadArgumentsScheduleNothing) {
    // A missing callback, a missing target and an interval that is not a number are each turned
    // down without leaving a key behind.
    scheduler.schedule(nullptr, &target, 1, false, "t");
    scheduler.schedule(recorder(), nullptr, 1, false, "t");
    scheduler.schedule(recorder(), &target, std::nanf(""), false, "nan");
    EXPECT_FALSE(scheduler.isScheduled("t", &target));
    EXPECT_FALSE(scheduler.isScheduled("nan", &target));
    scheduler.update(-1.0f);
    scheduler.update(std::nanf(""));
    EXPECT_TRUE(fired.empty());
}

}  // namespace
