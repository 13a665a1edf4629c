// Key releases and named custom events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "support/HeadlessFixture.h"

using engine::Director;
using engine::EventDispatcher;
using engine::KeyCode;
using engine::Node;

namespace {

// Sends key releases and named events through the dispatcher and checks who heard them, and in
// what order, by comparing one journal of strings. The helpers build listeners that append to that
// journal under a given name, and the tests then register them by node or by fixed priority. SetUp
// puts an empty scene on stage first, since a listener tied to a node is heard only while that
// node is running.
class EventKeyCustomTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene = engine::Scene::create();
        runScene(scene);
    }
    EventDispatcher* events() { return Director::getInstance()->getEventDispatcher(); }
    engine::EventListenerKeyboard* keys(const std::string& name) {
        auto* l = engine::EventListenerKeyboard::create();
        // Copies name, because the callback outlives this call and the argument may be a
        // temporary. The suffix comes from the key: keys("back") hearing KeyCode::Back adds
        // "back:back".
        l->onKeyReleased = [this, name](KeyCode key, engine::Event*) {
            journal.push_back(name + (key == KeyCode::Back ? ":back" : key == KeyCode::LeftAlt ? ":alt" : ":other"));
        };
        return l;
    }
    engine::EventListenerCustom* custom(const std::string& event, const std::string& name) {
        return engine::EventListenerCustom::create(
            event, [this, name](engine::EventCustom* e) { journal.push_back(name + ":" + e->getData()); });
    }
    engine::Scene* scene = nullptr;
    std::vector<std::string> journal;
};

TEST_F(EventKeyCustomTest, AKeyReleaseReachesEveryRunningListenerInOrder) {
    Node* back = Node::create();
    Node* front = Node::create();
    // Stays without a parent, so it never runs; its listener is registered like the others yet
    // must be missing from the journal.
    Node* offstage = Node::create();
    scene->addChild(back, 0);
    scene->addChild(front, 1);
    // Registered first but heard last: a positive fixed priority comes after the scene graph,
    // where front at z 1 goes before back at z 0.
    events()->addEventListenerWithFixedPriority(keys("fixed"), 1);
    events()->addEventListenerWithSceneGraphPriority(keys("back"), back);
    events()->addEventListenerWithSceneGraphPriority(keys("front"), front);
    events()->addEventListenerWithSceneGraphPriority(keys("offstage"), offstage);
    keyRelease(KeyCode::Back);
    keyRelease(KeyCode::LeftAlt);
    EXPECT_EQ(journal, (std::vector<std::string>{"front:back", "back:back", "fixed:back", "front:alt", "back:alt",
                                                 "fixed:alt"}));
}

TEST_F(EventKeyCustomTest, StoppingPropagationEndsTheDispatch) {
    auto* stopper = engine::EventListenerKeyboard::create();
    stopper->onKeyReleased = [this](KeyCode, engine::Event* e) {
        journal.push_back("stopper");
        e->stopPropagation();
    };
    // -1 puts the stopper ahead of priority 1. The other way round, "later" would be heard before
    // anything stopped the event.
    events()->addEventListenerWithFixedPriority(stopper, -1);
    events()->addEventListenerWithFixedPriority(keys("later"), 1);
    keyRelease(KeyCode::Back);
    EXPECT_EQ(journal, std::vector<std::string>{"stopper"});
}

TEST_F(EventKeyCustomTest, ACustomEventReachesListenersOfItsNameWithItsPayload) {
    Node* onstage = Node::create();
    Node* offstage = Node::create();
    scene->addChild(onstage);
    events()->addEventListenerWithSceneGraphPriority(custom("custom_event", "node"), onstage);
    events()->addEventListenerWithSceneGraphPriority(custom("custom_event", "offstage"), offstage);
    events()->addCustomEventListener("custom_event", [this](engine::EventCustom* e) {
        journal.push_back("global:" + e->getData() + ":" + e->getEventName());
    });
    events()->addCustomEventListener("other_event", [this](engine::EventCustom*) { journal.push_back("other"); });
    events()->dispatchCustomEvent("custom_event", "notif_1");
    EXPECT_EQ(journal, (std::vector<std::string>{"node:notif_1", "global:notif_1:custom_event"}));
}

TEST_F(EventKeyCustomTest, ListenersMayRemoveThemselvesAndOthersWhileHearingAnEvent) {
    engine::EventListenerCustom* second = custom("e", "second");
    // Declared before it is created so the callback can name it; captured by reference, it holds
    // the real listener by the time an event arrives.
    engine::EventListenerCustom* first = nullptr;
    first = engine::EventListenerCustom::create("e", [&](engine::EventCustom*) {
        journal.push_back("first");
        events()->removeEventListener(first);
        events()->removeEventListener(second);
        events()->dispatchCustomEvent("e", "nested");  // heard by nobody now
    });
    events()->addEventListenerWithFixedPriority(first, 1);
    events()->addEventListenerWithFixedPriority(second, 2);
    // The first dispatch empties the list from inside the callback: second, next in line for this
    // same event, must be skipped, and "y" finds no listener.
    events()->dispatchCustomEvent("e", "x");
    events()->dispatchCustomEvent("e", "y");
    EXPECT_EQ(journal, std::vector<std::string>{"first"});
    EXPECT_EQ(events()->getListenerCount(), 0u);
}

TEST_F(EventKeyCustomTest, RemovingByNameLeavesOtherNames) {
    events()->addEventListenerWithFixedPriority(custom("a", "a1"), 1);
    events()->addEventListenerWithFixedPriority(custom("a", "a2"), 1);
    events()->addEventListenerWithFixedPriority(custom("b", "b1"), 1);
    events()->removeCustomEventListeners("a");
    events()->dispatchCustomEvent("a", "1");
    events()->dispatchCustomEvent("b", "2");
    EXPECT_EQ(journal, std::vector<std::string>{"b1:2"});
}

TEST_F(EventKeyCustomTest, DispatchingAnUncustomEventThroughTheGenericCallIsRefused) {
    engine::Event keyboard(engine::Event::Type::Keyboard);
    events()->addEventListenerWithFixedPriority(keys("k"), 1);
    events()->dispatchEvent(&keyboard);
    events()->dispatchEvent(nullptr);
    EXPECT_TRUE(journal.empty());
    // One log line for the two bad calls together; the keyboard listener stays silent though the
    // event's type matches it.
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0].rfind("[events] ", 0), 0u);
}

}  // namespace
