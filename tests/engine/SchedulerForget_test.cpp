// A target the scheduler forgets leaves nothing behind: a long game creates and destroys
// thousands of bursts and trails, and every one of them schedules a per-frame update.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {

TEST(SchedulerForgetTest, EveryWayOfLettingGoDropsTheUpdateAndLeavesTheOthersRunning) {
    struct Case {
        const char* what;
        // Left null for the case in which each target lets go from inside its own callback.
        std::function<void(Scheduler&, void*)> letGo;
        // False where only the update is dropped; the target count is then left unchecked, since
        // the scheduler may still know the target.
        bool targetForgotten;
    };
    const std::vector<Case> cases = {
        {"unscheduleAllForTarget", [](Scheduler& s, void* t) { s.unscheduleAllForTarget(t); }, true},
        {"unscheduleUpdate", [](Scheduler& s, void* t) { s.unscheduleUpdate(t); }, false},
        {"forgotten from inside its own update", nullptr, true},
    };
    for (const Case& c : cases) {
        Scheduler scheduler;
        // The scheduler is given addresses as targets, so plain ints are enough to stand for a
        // hundred distinct objects.
        int targets[100];
        int keeperRuns = 0, keeper = 0;
        scheduler.scheduleUpdate([&](float) { ++keeperRuns; }, &keeper, 0, false);
        for (int& t : targets) {
            void* target = &t;
            Scheduler::Callback callback = [](float) {};
            // The target pointer is captured by value because the loop variable moves on to the
            // next int before the callback runs.
            if (!c.letGo) callback = [&scheduler, target](float) { scheduler.unscheduleAllForTarget(target); };
            scheduler.scheduleUpdate(callback, target, 0, false);
        }
        // In the self-forgetting case this one pass removes a hundred entries while the scheduler
        // is going through them. The second update shows that the keeper still gets its turn
        // exactly once a frame.
        scheduler.update(1.0f / 60);
        if (c.letGo)
            for (int& t : targets) c.letGo(scheduler, &t);
        scheduler.update(1.0f / 60);
        EXPECT_EQ(scheduler.getUpdateCount(), 1u) << c.what;
        if (c.targetForgotten) {
            EXPECT_EQ(scheduler.getTargetCount(), 1u) << c.what;
        }
        EXPECT_EQ(keeperRuns, 2) << c.what;
    }
}

class SchedulerForgetNodes : public testsupport::HeadlessFixture {};

TEST_F(SchedulerForgetNodes, SpentBurstsAndRemovedTrailsLeaveNoUpdateBehind) {
    Scene* scene = Scene::create();
    runScene(scene);
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Counted after the scene is running, so that updates which belong to the scene itself are not
    // mistaken for leftovers.
    const size_t updatesBefore = scheduler->getUpdateCount();
    const size_t targetsBefore = scheduler->getTargetCount();

    ParticleConfig burst;
    // Emission stops after 0.05 s and a particle lives 0.1 s, so a burst is spent well within the
    // one second run below.
    burst.maxParticles = 5;
    burst.lifespan = 0.1f;
    burst.duration = 0.05f;
    for (int i = 0; i < 50; ++i) {
        ParticleSystem* emitter = ParticleSystem::createWithConfig(burst, nullptr);
        ASSERT_NE(emitter, nullptr);
        emitter->setAutoRemoveOnFinish(true);
        scene->addChild(emitter);
        MotionStreak* trail = MotionStreak::create(0.2f, 1, 10, {255, 255, 255}, "");
        if (trail) {
            scene->addChild(trail);
            trail->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create()));
        }
        Node* plain = Node::create();
        scene->addChild(plain);
        // Scheduled and removed in the same pass, before any frame has run: the removal alone must
        // drop the update.
        plain->scheduleUpdate();
        plain->removeFromParent();
    }
    // Without this check the final comparisons would also pass if nothing had ever been scheduled.
    ASSERT_GT(scheduler->getUpdateCount(), updatesBefore);
    runSeconds(1.0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(scheduler->getUpdateCount(), updatesBefore);
    EXPECT_EQ(scheduler->getTargetCount(), targetsBefore);
}

}  // namespace
