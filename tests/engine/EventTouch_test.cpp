// Touch dispatch: who is asked first, claiming, swallowing, and listeners that change meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "support/HeadlessFixture.h"

using engine::Director;
using engine::EventDispatcher;
using engine::EventListenerTouchOneByOne;
using engine::Node;
using engine::Vec2;
using Phase = engine::EventDispatcher::TouchPhase;

namespace {

// Feeds touches by phase and finger id to the dispatcher and compares the resulting journal of
// "name:phase" entries with the order expected. A Began travels from the front of the scene to the
// back, and a listener's answer to it decides whether that listener gets the later phases and
// whether those below are asked at all. listen builds such a listener and nodeWith hangs one on a
// new node, while touch sends the phase straight to the dispatcher without waiting for a frame.
// SetUp must run the scene first, because nodes off stage hear nothing.
class EventTouchTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene = engine::Scene::create();
        runScene(scene);
    }
    EventDispatcher* events() { return Director::getInstance()->getEventDispatcher(); }

    // A listener that journals "name:phase" and claims (and swallows) as told.
    EventListenerTouchOneByOne* listen(const std::string& name, bool claims, bool swallows) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        l->onTouchBegan = [this, name, claims](engine::Touch*, engine::Event*) {
            journal.push_back(name + ":began");
            return claims;
        };
        l->onTouchMoved = [this, name](engine::Touch*, engine::Event*) { journal.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](engine::Touch*, engine::Event*) { journal.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](engine::Touch*, engine::Event*) {
            journal.push_back(name + ":cancelled");
        };
        return l;
    }
    // The node joins its parent before the listener is registered, and is returned so a test can
    // nest under it or take it off stage.
    Node* nodeWith(Node* parent, const std::string& name, int z, bool claims = false, bool swallows = false) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        events()->addEventListenerWithSceneGraphPriority(listen(name, claims, swallows), n);
        return n;
    }
    // The callbacks from listen ignore the position, so the default point matters to no test that
    // uses them.
    void touch(Phase phase, int id = 1, Vec2 at = {10, 10}) { events()->dispatchTouch(phase, id, at); }

    engine::Scene* scene = nullptr;
    std::vector<std::string> journal;
};

TEST_F(EventTouchTest, TheNodeDrawnLastIsAskedFirst) {
    Node* low = nodeWith(scene, "low", 0);
    nodeWith(scene, "high", 5);
    nodeWith(scene, "later", 0);  // same z as low, arrives after it, so drawn after it
    // A child at z 0 is drawn after its parent and one at z -1 before it, so asking in reverse
    // gives low.child, low, low.behind.
    nodeWith(low, "low.child", 0);
    nodeWith(low, "low.behind", -1);
    // z orders siblings only: the overlay root is drawn above the scene, so -100 inside it still
    // beats 5 in the scene.
    nodeWith(Director::getInstance()->getOverlayRoot(), "overlay", -100);
    touch(Phase::Began);
    EXPECT_EQ(journal, (std::vector<std::string>{"overlay:began", "high:began", "later:began", "low.child:began",
                                                 "low:began", "low.behind:began"}));
}

TEST_F(EventTouchTest, FixedPrioritiesGoBeforeOrAfterTheSceneGraph) {
    nodeWith(scene, "graph", 0);
    // The registration order 2, -1, 1, -5 differs from the expected one, so the result has to come
    // from the priority: negatives ascending, the graph, then positives ascending.
    events()->addEventListenerWithFixedPriority(listen("after2", false, false), 2);
    events()->addEventListenerWithFixedPriority(listen("before-1", false, false), -1);
    events()->addEventListenerWithFixedPriority(listen("after1", false, false), 1);
    events()->addEventListenerWithFixedPriority(listen("before-5", false, false), -5);
    touch(Phase::Began);
    EXPECT_EQ(journal, (std::vector<std::string>{"before-5:began", "before-1:began", "graph:began", "after1:began",
                                                 "after2:began"}));
}

TEST_F(EventTouchTest, ClaimingAndSwallowingDecideWhoHearsTheRestOfTheTouch) {
    struct Case {
        const char* what;
        bool topClaims, topSwallows;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a swallowing claim keeps the touch from everyone below", true, true,
         {"top:began", "top:moved", "top:ended"}},
        {"a claim without swallowing lets the next claim too", true, false,
         {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended", "bottom:ended"}},
        {"no claim: swallowing does not matter", false, true,
         {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
    };
    for (const Case& c : cases) {
        journal.clear();
        // Drops the last case's nodes and their listeners, which would otherwise go on journalling
        // next to the new pair.
        scene->removeAllChildren();
        // bottom claims in each case, so its silence in the first can come only from top
        // swallowing the touch.
        nodeWith(scene, "bottom", 0, true, true);
        nodeWith(scene, "top", 1, c.topClaims, c.topSwallows);
        touch(Phase::Began);
        touch(Phase::Moved);
        touch(Phase::Ended);
        EXPECT_EQ(journal, c.expected) << c.what;
    }
}

TEST_F(EventTouchTest, LaterPhasesGoOnlyToTheClaimersOfThatTouch) {
    nodeWith(scene, "a", 0, true, true);
    touch(Phase::Began, 1);
    touch(Phase::Moved, 2);   // never began
    touch(Phase::Ended, 2);
    touch(Phase::Cancelled, 1);
    touch(Phase::Moved, 1);   // over already
    EXPECT_EQ(journal, (std::vector<std::string>{"a:began", "a:cancelled"}));
}

TEST_F(EventTouchTest, ASecondDownOfTheSameFingerCancelsTheFirst) {
    nodeWith(scene, "a", 0, true, true);
    touch(Phase::Began, 1);
    // Finger 1 is still down with a claimer, so that claimer hears a cancel before the new touch
    // begins.
    touch(Phase::Began, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:began", "a:cancelled", "a:began"}));
}

TEST_F(EventTouchTest, TheTouchKnowsWhereItStartedAndWhereItWas) {
    std::vector<std::vector<Vec2>> seen;  // location, start, previous, delta
    auto* l = EventListenerTouchOneByOne::create();
    // Copies the points during the call, so comparing after the last phase still sees them as they
    // were in each.
    auto record = [&](engine::Touch* t) {
        seen.push_back({t->getLocation(), t->getStartLocation(), t->getPreviousLocation(), t->getDelta()});
    };
    l->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
        record(t);
        // Without the claim, the moved and ended calls would not come and seen would hold one
        // entry.
        return true;
    };
    l->onTouchMoved = [&](engine::Touch* t, engine::Event*) { record(t); };
    l->onTouchEnded = [&](engine::Touch* t, engine::Event*) { record(t); };
    events()->addEventListenerWithFixedPriority(l, 1);
    touch(Phase::Began, 3, {10, 20});
    // Delta is location minus previous: (15,22) - (10,20) = (5,2) here, then (20,30) - (15,22) =
    // (5,8). The start stays (10,20).
    touch(Phase::Moved, 3, {15, 22});
    touch(Phase::Ended, 3, {20, 30});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<Vec2>{{10, 20}, {10, 20}, {10, 20}, {0, 0}}));
    EXPECT_EQ(seen[1], (std::vector<Vec2>{{15, 22}, {10, 20}, {10, 20}, {5, 2}}));
    EXPECT_EQ(seen[2], (std::vector<Vec2>{{20, 30}, {10, 20}, {15, 22}, {5, 8}}));
}

TEST_F(EventTouchTest, ListenersOfNodesOffStageOrDisabledHearNothing) {
    Node* detached = Node::create();
    events()->addEventListenerWithSceneGraphPriority(listen("detached", true, false), detached);
    Node* removed = nodeWith(scene, "removed", 0, true, false);
    // Keeps the node alive between leaving the scene and joining it again; released below once the
    // scene holds it.
    removed->retain();
    removed->removeFromParentAndCleanup(false);  // keeps its listener, but is not running
    nodeWith(scene, "onstage", 0, true, false);
    Node* quiet = Node::create();
    scene->addChild(quiet);
    auto* disabledGraph = listen("disabled-graph", true, false);
    disabledGraph->setEnabled(false);
    events()->addEventListenerWithSceneGraphPriority(disabledGraph, quiet);
    auto* disabledFixed = listen("disabled-fixed", true, false);
    disabledFixed->setEnabled(false);
    events()->addEventListenerWithFixedPriority(disabledFixed, 1);
    touch(Phase::Began);
    EXPECT_EQ(journal, (std::vector<std::string>{"onstage:began"}));

    // Back on stage, the kept listener works again; drawn last now, it is asked first.
    journal.clear();
    // Ends touch 1, which onstage claimed above; the journal was just cleared, so this cancel is
    // its first entry.
    touch(Phase::Cancelled);
    scene->addChild(removed);
    removed->release();
    touch(Phase::Began, 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"onstage:cancelled", "removed:began", "onstage:began"}));
}

TEST_F(EventTouchTest, AClaimerTakenOffStageMidTouchHearsNoMore) {
    Node* n = nodeWith(scene, "n", 0, true, true);
    touch(Phase::Began);
    // Holds the node while it has no parent, so the silence comes from being off stage and not
    // from the node being destroyed.
    n->retain();
    n->removeFromParentAndCleanup(false);
    touch(Phase::Moved);
    touch(Phase::Ended);
    n->release();
    EXPECT_EQ(journal, std::vector<std::string>{"n:began"});
}

TEST_F(EventTouchTest, ListenersAddedDuringADispatchWaitForTheNextEvent) {
    Node* target = nodeWith(scene, "first", 0);
    auto* adder = listen("adder", false, false);
    adder->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        journal.push_back("adder:began");
        // True on both touches, since the journal is emptied in between. The second touch
        // therefore adds another listener, which has to wait as well: the journal shows one
        // added:began, not two.
        if (journal.size() == 1)
            events()->addEventListenerWithSceneGraphPriority(listen("added", false, false), target);
        return false;
    };
    events()->addEventListenerWithFixedPriority(adder, -1);
    touch(Phase::Began, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"adder:began", "first:began"}));
    journal.clear();
    touch(Phase::Began, 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"adder:began", "first:began", "added:began"}));
}

TEST_F(EventTouchTest, ListenersRemovedDuringADispatchAreNotCalledAgain) {
    Node* victim = nodeWith(scene, "victim", 0, true, false);
    Node* remover = Node::create();
    // z 1 puts remover in front of victim at z 0, so on Moved it acts before victim's turn comes.
    scene->addChild(remover, 1);
    auto* l = listen("remover", true, false);
    l->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        journal.push_back("remover:began");
        return true;
    };
    l->onTouchMoved = [&](engine::Touch*, engine::Event*) {
        journal.push_back("remover:moved");
        victim->removeFromParent();  // destroys the node and its listener mid-dispatch
    };
    events()->addEventListenerWithSceneGraphPriority(l, remover);
    touch(Phase::Began);
    touch(Phase::Moved);
    touch(Phase::Ended);
    stepFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"remover:began", "victim:began", "remover:moved", "remover:ended"}));
}

TEST_F(EventTouchTest, AListenerMayRemoveItsOwnNodeWhileHandlingATouch) {
    Node* piece = Node::create();
    scene->addChild(piece);
    auto* l = listen("piece", true, true);
    // Removes the node that owns this very listener, so the dispatcher must get through a listener
    // vanishing inside its own callback.
    l->onTouchEnded = [&, piece](engine::Touch*, engine::Event*) {
        journal.push_back("piece:ended");
        piece->removeFromParent();
    };
    events()->addEventListenerWithSceneGraphPriority(l, piece);
    touch(Phase::Began);
    touch(Phase::Ended);
    stepFrame();
    touch(Phase::Began);
    EXPECT_EQ(journal, (std::vector<std::string>{"piece:began", "piece:ended"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(EventTouchTest, RemovingListenersForATargetCanIncludeItsDescendants) {
    Node* parent = nodeWith(scene, "parent", 0);
    nodeWith(parent, "child", 0);
    // Without the second argument only parent's own listener goes; child keeps its listener until
    // the call with true below.
    events()->removeEventListenersForTarget(parent);
    touch(Phase::Began, 1);
    EXPECT_EQ(journal, std::vector<std::string>{"child:began"});
    journal.clear();
    events()->removeEventListenersForTarget(parent, true);
    touch(Phase::Began, 2);
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventTouchTest, QueuedTouchesReachListenersAtTheStartOfTheNextFrame) {
    nodeWith(scene, "n", 0, true, true);
    Director::getInstance()->queueTouchBegan(0, {1, 1});
    EXPECT_TRUE(journal.empty());
    stepFrame();
    EXPECT_EQ(journal, std::vector<std::string>{"n:began"});
}

TEST_F(EventTouchTest, MisuseIsLoggedAndIgnored) {
    auto* l = listen("x", true, true);
    events()->addEventListenerWithSceneGraphPriority(nullptr, scene);
    // Refused, so l is still unregistered and the fixed registration below counts as its first.
    events()->addEventListenerWithSceneGraphPriority(l, nullptr);
    EXPECT_EQ(events()->getListenerCount(), 0u);
    events()->addEventListenerWithFixedPriority(l, 1);
    events()->addEventListenerWithFixedPriority(l, 2);
    EXPECT_EQ(events()->getListenerCount(), 1u);
    int eventLines = 0;
    // Adds 1 for a line that starts with the module tag. Three are expected: null listener, null
    // node, and the second registration of l, which leaves the count at 1.
    for (const auto& line : logLines()) eventLines += line.rfind("[events] ", 0) == 0;
    EXPECT_EQ(eventLines, 3);
}

}  // namespace
