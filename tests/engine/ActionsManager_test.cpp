// The action manager: pausing with the node, stopping, and surviving callbacks that tear things down.
#include "ActionsFixture.h"
#include "engine/Node.h"

namespace engine::testing {
namespace {

// Tests how the action manager ties actions to the life of their nodes. Nodes are put in or taken
// out of the fixture's scene, frames of 1/60 s are stepped, and the count of running actions shows
// what the manager still holds. TrackedNode sets a flag in its destructor, which proves when the
// last reference is gone. The later tests change the manager's work from inside a callback, while
// it is stepping the very actions being stopped, restarted or destroyed.
class ActionManagerTest : public ActionsTest {};

TEST_F(ActionManagerTest, ActionsWaitUntilTheNodeRuns) {
    // The RefPtr holds the node while no parent does, as a created node is autoreleased.
    RefPtr<Node> node(Node::create());
    int calls = 0;
    node->runAction(Sequence::create(CallFunc::create([&] { ++calls; }), MoveBy::create(0.5f, {30, 0})));
    frames(20);
    EXPECT_EQ(calls, 0) << "an instant waits too";
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene_->addChild(node.get());
    // The full 30 frames of 0.5 s are still to come, so the 20 frames spent outside the scene
    // counted for nothing.
    EXPECT_EQ(framesUntil([&] { return node->getNumberOfRunningActions() == 0; }), 30);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
}

TEST_F(ActionManagerTest, ANodeTakenOutWithoutCleanupPausesAndResumesWhereItWas) {
    RefPtr<Node> node(addNode());
    node->runAction(MoveBy::create(0.5f, {30, 0}));
    frames(10);
    node->removeFromParentAndCleanup(false);
    frames(50);
    // The move makes one unit a frame: 10 before the removal, none in the 50 frames outside, and
    // the last 20 after the node returns.
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3f);
    scene_->addChild(node.get());
    EXPECT_EQ(framesUntil([&] { return node->getNumberOfRunningActions() == 0; }), 20);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
}

TEST_F(ActionManagerTest, ActionsOfARemovedNodeStop) {
    RefPtr<Node> node(addNode());
    RefPtr<Node> child(Node::create());
    node->addChild(child.get());
    int calls = 0;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })));
    child->runAction(MoveBy::create(0.1f, {10, 0}));
    frames(2);
    // Unlike removeFromParentAndCleanup(false), this drops the actions instead of pausing them.
    // The RefPtrs keep both nodes alive so that they can still be examined.
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u) << "clean-up reaches the children";
    Vec2 where = child->getPosition();
    frames(20);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(child->getPosition(), where);
}

TEST_F(ActionManagerTest, ManagerLetsGoOfAFinishedOrRemovedTarget) {
    bool destroyed = false;
    Node* node = TrackedNode::create(&destroyed);
    scene_->addChild(node);
    node->runAction(MoveBy::create(0.05f, {1, 1}));
    node->removeFromParentAndCleanup(false);  // its parent let go; the running action holds it
    // The node is autoreleased on creation. After this frame the action's hold is what keeps it
    // alive, so removing the action destroys it at once.
    frames(1);
    EXPECT_FALSE(destroyed);
    actions()->removeAllActionsFromTarget(node);
    EXPECT_TRUE(destroyed);

    bool finished = false;
    Node* other = TrackedNode::create(&finished);
    other->runAction(DelayTime::create(0.05f));
    // `other` never enters the scene, so its action would wait for good. Resuming the target by
    // hand lets the 0.05 s run out in three frames.
    actions()->resumeTarget(other);
    frames(3);
    EXPECT_TRUE(finished) << "released once its last action ended";
}

TEST_F(ActionManagerTest, StopByActionOrTagAndCount) {
    Node* node = addNode();
    Action* move = node->runAction(MoveBy::create(1, {60, 0}));
    Action* turn = RotateBy::create(1, 60);
    turn->setTag(7);
    node->runAction(turn);
    Action* fade = FadeOut::create(1);
    fade->setTag(7);
    node->runAction(fade);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    frames(6);
    node->stopAction(move);
    // `turn` was added before `fade`, so it is the one that stops and the fade goes on.
    node->stopActionByTag(7);  // the first with that tag
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(6);
    EXPECT_NEAR(node->getPositionX(), 6, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 6, 1e-3f);
    // After 12 of 60 frames the fade is near 204. Had it stopped with the others after six, it
    // would be near 230 and fail this check.
    EXPECT_LT(node->getOpacity(), 255 - 40);
    node->stopActionByTag(Action::kInvalidTag);
    EXPECT_TRUE(logged("[action] removeActionByTag: invalid tag"));
    node->stopAction(move);  // no longer running: nothing happens
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, AnActionAddedDuringTheUpdateIsFirstSteppedNextFrame) {
    Node* earlier = addNode();  // stepped before `node` in a frame
    Node* node = addNode();
    Node* later = addNode();    // stepped after it
    // The long delays keep `earlier` and `later` among the stepped nodes throughout, so the
    // callback adds to nodes on both sides of its own.
    earlier->runAction(DelayTime::create(10));
    node->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
        node->runAction(MoveBy::create(1, {60, 0}));
        later->runAction(MoveBy::create(1, {60, 0}));
        earlier->runAction(MoveBy::create(1, {60, 0}));
    })));
    later->runAction(DelayTime::create(10));
    // The callback runs in the third frame. A move stepped in that same frame would already show
    // one unit here.
    frames(3);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(later->getPositionX(), 0);
    EXPECT_EQ(earlier->getPositionX(), 0);
    frames(1);
    for (Node* n : {node, later, earlier}) EXPECT_NEAR(n->getPositionX(), 1, 1e-4f);
}

TEST_F(ActionManagerTest, RunningTheSameActionTwiceIsRefused) {
    Node* a = addNode();
    Node* b = addNode();
    Action* move = a->runAction(MoveBy::create(0.1f, {10, 0}));
    b->runAction(move);
    EXPECT_TRUE(logged("[action] addAction: that action is already running"));
    // The refused action must leave no trace on `b`, and `a` must still finish its move
    // undisturbed.
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    actions()->addAction(nullptr, a, false);
    actions()->addAction(DelayTime::create(1), nullptr, false);
    EXPECT_TRUE(logged("[action] addAction needs an action and a target"));
    frames(6);
    EXPECT_FLOAT_EQ(a->getPositionX(), 10);
}

TEST_F(ActionManagerTest, ARetainedActionCanRunAgainAfterItEnds) {
    Node* node = addNode();
    // The manager lets go of an action when it ends, so the RefPtr is needed for a second run.
    // That run starts from where the node now stands and ends at 20.
    RefPtr<Action> move(MoveBy::create(0.1f, {10, 0}));
    node->runAction(move.get());
    frames(6);
    node->runAction(move.get());
    frames(6);
    EXPECT_FLOAT_EQ(node->getPositionX(), 20);
}

// --- callbacks that tear things down (run these under ASan too) --------------------------------

TEST_F(ActionManagerTest, RemoveSelfTakesTheNodeOutAndEndsItsActions) {
    bool destroyed = false;
    Node* popup = TrackedNode::create(&destroyed);
    scene_->addChild(popup);
    int after = 0;
    popup->runAction(Sequence::create(DelayTime::create(0.05f), RemoveSelf::create(),
                                      CallFunc::create([&] { ++after; })));
    // A second, endless action on the same node: the removal has to end it as well, or it would
    // keep the node alive.
    popup->runAction(RepeatForever::create(RotateBy::create(0.1f, 10)));
    frames(3);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(after, 0) << "clean-up stopped the rest of the sequence";
    // Further frames after the node is destroyed, to show that nothing still steps it.
    frames(3);
}

TEST_F(ActionManagerTest, CallThatStopsAllActionsOfItsOwnTargetIsSafe) {
    Node* node = addNode();
    int after = 0;
    node->runAction(MoveBy::create(1, {60, 0}));
    // The stopping call sits deep inside the middle one of three actions, so the manager has to
    // cope with losing the action it is stepping and those on either side.
    node->runAction(RepeatForever::create(Spawn::create(
        ScaleTo::create(0.1f, 2),
        Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] { node->stopAllActions(); }),
                         CallFunc::create([&] { ++after; })))));
    node->runAction(RotateBy::create(1, 60));
    frames(3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(after, 0);
    // Read after the stop rather than worked out, since what matters is that nothing moves from
    // here on.
    float x = node->getPositionX(), rotation = node->getRotation();
    frames(5);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(node->getRotation(), rotation);
}

TEST_F(ActionManagerTest, CallThatStopsAndRestartsItsOwnSequenceStartsItAfresh) {
    Node* node = addNode();
    std::vector<int> order;
    // The callback captures `seq` by reference and reads it when it runs, by which time the
    // pointer has been set.
    RefPtr<Sequence> seq(Sequence::create(CallFunc::create([&] { order.push_back(1); }), DelayTime::create(0.05f),
                                          CallFunc::create([&] {
                                              order.push_back(2);
                                              // The first pass has two entries here, so it
                                              // restarts and its 3 is never reached. The second
                                              // pass has four, so it runs on to 3.
                                              if (order.size() < 4) {
                                                  node->stopAllActions();
                                                  node->runAction(seq.get());
                                              }
                                          }),
                                          CallFunc::create([&] { order.push_back(3); })));
    node->runAction(seq.get());
    frames(12);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 3}));
    seq.reset();
}

TEST_F(ActionManagerTest, SpawnRestartedFromItsOwnCallBeginsNextFrame) {
    Node* node = addNode();
    int calls = 0;
    RefPtr<Spawn> spawn;
    spawn.reset(Spawn::create(CallFunc::create([&] {
                                  // The second run returns here; without this the spawn would
                                  // restart itself in each frame and the move would never advance.
                                  if (++calls > 1) return;
                                  node->stopAllActions();
                                  node->runAction(spawn.get());
                              }),
                              MoveBy::create(0.1f, {60, 0})));
    node->runAction(spawn.get());
    frames(1);
    // The move covers 10 units a frame, so an x of 10 would mean that the interrupted step had
    // carried on into the restarted action.
    EXPECT_EQ(node->getPositionX(), 0) << "the restarted move waits for the next frame";
    frames(6);
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    spawn.reset();
}

TEST_F(ActionManagerTest, CallThatRemovesItsTargetWithCleanupIsSafe) {
    bool destroyed = false;
    Node* node = TrackedNode::create(&destroyed);
    scene_->addChild(node);
    // The node goes while its spawn is half done, with a further move in the sequence and a
    // separate fade still pending.
    node->runAction(Spawn::create(MoveBy::create(0.2f, {10, 0}),
                                  Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] { node->removeFromParent(); }),
                                                   MoveBy::create(0.1f, {0, 100}))));
    node->runAction(FadeOut::create(1));
    frames(5);
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionManagerTest, CallThatRemovesOtherNodesWithActionsIsSafe) {
    bool firstGone = false, lastGone = false;
    Node* first = TrackedNode::create(&firstGone);
    scene_->addChild(first);
    first->runAction(RepeatForever::create(MoveBy::create(0.1f, {1, 0})));
    Node* killer = addNode();
    Node* last = TrackedNode::create(&lastGone);
    scene_->addChild(last);
    last->runAction(RepeatForever::create(MoveBy::create(0.1f, {1, 0})));
    killer->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
        first->removeFromParent();  // stepped earlier this frame
        last->removeFromParent();   // not yet stepped this frame
        // This takes out `killer` too, the node whose callback is running.
        scene_->removeAllChildren();
    })));
    frames(5);
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(lastGone);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(ActionManagerTest, TargetedActionKeepsItsNodeAliveUntilItIsDone) {
    bool destroyed = false;
    Node* runner = addNode();
    Node* target = TrackedNode::create(&destroyed);
    scene_->addChild(target);
    runner->runAction(Sequence::create(DelayTime::create(0.2f), TargetedAction::create(target, MoveBy::create(0.1f, {12, 0}))));
    // The clean-up stops actions run on `target` itself, but this move belongs to `runner`, so it
    // still happens.
    target->removeFromParent();  // gone from the scene before the sequence reaches it
    // The delay takes 12 frames, so this is one frame into a move of 12 units over six frames: x
    // is 2.
    frames(13);
    ASSERT_FALSE(destroyed);
    EXPECT_NEAR(target->getPositionX(), 2, 1e-3f) << "it moves with the runner, not with its own running";
    frames(5);
    EXPECT_EQ(runner->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(destroyed) << "let go with the finished sequence";
}

TEST_F(ActionManagerTest, ResetWithActionsStillRunningLeavesNothingBehind) {
    bool destroyed = false;
    Node* runner = addNode();
    Node* target = TrackedNode::create(&destroyed);
    runner->addChild(target);
    // `target` is held by its parent, by the runner's targeted action and by its own endless move.
    // None of these ends by itself, so the reset must release them all.
    runner->runAction(RepeatForever::create(TargetedAction::create(target, RotateBy::create(0.1f, 5))));
    target->runAction(RepeatForever::create(MoveBy::create(0.1f, {1, 0})));
    frames(3);
    Director::reset();
    EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace engine::testing
