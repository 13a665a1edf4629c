// Entering and leaving the running scene: timers, actions and listeners follow the node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreProbes.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "support/HeadlessFixture.h"

using coretest::countOf;
using coretest::ProbeNode;
using engine::Director;
using engine::Node;
using engine::Vec2;

namespace {

// Each test starts with an empty running scene and an empty journal. Probe nodes write to the
// journal through the pointer given to create: "+name" on entering, "-name" on leaving and "~name"
// on destruction.
class NodeLifecycleTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene = engine::Scene::create();
        runScene(scene);
        ASSERT_TRUE(scene->isRunning());
    }
    engine::Scene* scene = nullptr;
    std::vector<std::string> journal;
};

TEST_F(NodeLifecycleTest, JoiningTheRunningSceneEntersTheWholeSubtreeOnce) {
    ProbeNode* parent = ProbeNode::create("p", &journal);
    parent->addChild(ProbeNode::create("c", &journal));
    EXPECT_TRUE(journal.empty()) << "nothing enters outside the running scene";

    // Entering goes down the tree, so the child added while the parent was still detached must
    // enter here too, and neither may enter twice.
    scene->addChild(parent);
    EXPECT_EQ(countOf(journal, "+p"), 1);
    EXPECT_EQ(countOf(journal, "+c"), 1);
    EXPECT_TRUE(parent->getChildren()[0]->isRunning());

    parent->addChild(ProbeNode::create("late", &journal));
    EXPECT_EQ(countOf(journal, "+late"), 1) << "a child added to a running parent enters at once";

    // Passing false skips the cleanup but not the exit calls. No frame has been stepped since
    // create, so the autorelease pool still holds the parent and it can be read after the removal.
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(countOf(journal, "-p"), 1);
    EXPECT_EQ(countOf(journal, "-c"), 1);
    EXPECT_EQ(countOf(journal, "-late"), 1);
    EXPECT_FALSE(parent->isRunning());
}

TEST_F(NodeLifecycleTest, ATimerSetUpBeforeTheSceneRunsStartsCountingWhenItEnters) {
    // The scene is not running yet, so this RefPtr is what keeps it alive through the 30 frames
    // before replaceScene.
    engine::RefPtr<engine::Scene> next(engine::Scene::create());
    int firedOnFrame = -1;
    int frame = 0;
    next->scheduleOnce([&](float) { firedOnFrame = frame; }, 1.0f, "start");

    // Frames before the scene runs do not count.
    for (; frame < 30; ++frame) stepFrame();
    Director::getInstance()->replaceScene(next.get());
    // The limit of 200 ends the loop if the timer never fires, and firedOnFrame then stays -1 and
    // fails the check.
    while (firedOnFrame < 0 && frame < 200) {
        ++frame;
        stepFrame();
    }
    // The counter is 30 when the scene is replaced and is raised before each step, so the first
    // running frame is 31. One second at 60 frames a second then ends on frame 90.
    EXPECT_EQ(firedOnFrame, 30 + 60);
}

TEST_F(NodeLifecycleTest, TimersAndActionsOfADetachedNodeWaitUntilItEnters) {
    Node* node = Node::create();
    // A detached node has no parent to own it, and the pool would drop it after the first frame.
    node->retain();
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 0.5f, "tick");
    node->runAction(engine::MoveBy::create(1.0f, {60, 0}));
    // Two seconds would be enough for four ticks and the whole move if detached time counted.
    runFrames(120);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));

    scene->addChild(node);
    node->release();
    // Half a second after entering gives one 0.5 s tick and half of the 60 unit move, so no time
    // was saved up while detached.
    runFrames(30);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
}

TEST_F(NodeLifecycleTest, RemovalWithoutCleanupPausesAndReAddingResumes) {
    Node* node = Node::create();
    scene->addChild(node);
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 0.25f, "tick");
    node->runAction(engine::MoveBy::create(1.0f, {60, 0}));
    runFrames(15);
    ASSERT_EQ(fired, 1);

    // The pool's reference went with the first frame, so without this one the removal would
    // destroy the node.
    node->retain();
    node->removeFromParentAndCleanup(false);
    const float x = node->getPositionX();
    // A second is long enough for four more ticks and the rest of the move, so unchanged values
    // show that both are paused. The checks below show that they are still registered.
    runFrames(60);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_TRUE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    scene->addChild(node);
    node->release();
    runFrames(15);
    EXPECT_EQ(fired, 2);
    EXPECT_GT(node->getPositionX(), x);
}

TEST_F(NodeLifecycleTest, RemovalWithCleanupStopsTimersActionsAndListenersOfTheSubtree) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    // The parent is needed again after its removal, and it keeps the child alive in turn.
    parent->retain();
    int fired = 0;
    child->schedule([&](float) { ++fired; }, 0.1f, "tick");
    child->scheduleUpdate();
    child->runAction(engine::MoveBy::create(1.0f, {60, 0}));
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener(engine::EventListenerTouchOneByOne::create());
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    auto* events = Director::getInstance()->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(listener.get(), child);
    const size_t listenersBefore = events->getListenerCount();
    // One frame is far short of the 0.1 s interval, so fired is still 0 when the removal comes and
    // must stay 0 to the end.
    runFrames(1);

    // Called without an argument, the removal cleans up as well. The work belongs to the child, so
    // the checks below show that the cleanup reaches descendants.
    parent->removeFromParent();
    EXPECT_FALSE(child->isScheduled("tick"));
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(events->getListenerCount(), listenersBefore - 1);
    EXPECT_FALSE(listener->isRegistered());

    // Even back on stage nothing of the old work comes back.
    const float x = child->getPositionX();
    scene->addChild(parent);
    parent->release();
    runFrames(30);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(child->getPositionX(), x);
}

TEST_F(NodeLifecycleTest, AnActionOnARemovedNodeStopsAndLetsTheNodeGo) {
    ProbeNode* node = ProbeNode::create("mover", &journal);
    scene->addChild(node);
    node->runAction(engine::MoveBy::create(2.0f, {100, 0}));
    // Ten frames cover a small part of the two-second move, so the action is still running and
    // could hold on to its target when the node is removed.
    runFrames(10);
    node->removeFromParent();
    runFrames(1);
    EXPECT_EQ(countOf(journal, "~mover"), 1) << "nothing may keep a removed node alive";
}

TEST_F(NodeLifecycleTest, TheAutoreleasePoolDropsUnownedObjectsAtTheEndOfTheFrame) {
    ProbeNode::create("orphan", &journal);
    ProbeNode* kept = ProbeNode::create("kept", &journal);
    scene->addChild(kept);
    // The RefPtr takes a reference of its own, so this probe outlives the pool's release although
    // it has no parent.
    engine::RefPtr<ProbeNode> held(ProbeNode::create("held", &journal));
    EXPECT_EQ(countOf(journal, "~orphan"), 0) << "alive until the frame ends";

    stepFrame();
    EXPECT_EQ(countOf(journal, "~orphan"), 1);
    EXPECT_EQ(countOf(journal, "~kept"), 0);
    EXPECT_EQ(countOf(journal, "~held"), 0);
    // The one reference left is the scene's, as the pool has given up its own.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(engine::AutoreleasePool::getInstance()->size(), 0u);

    // Dropping the last reference destroys the probe at once, with no need for another frame.
    held.reset();
    EXPECT_EQ(countOf(journal, "~held"), 1);
}

}  // namespace
