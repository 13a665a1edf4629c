// The headless loop's frames and input helpers, and the fixture's node look-up.
#include "engine/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "support/HeadlessFixture.h"

using engine::Director;
using engine::HeadlessLoop;
using engine::Vec2;

namespace {

// The conversion works at 60 frames a second and rounds to the nearest frame. It must also give a
// usable count for input that is no sensible duration.
TEST(HeadlessLoopTest, SecondsBecomeRoundedWholeFrames) {
    struct Case {
        double seconds;
        int frames;
    };
    // 0.0083 s is 0.498 of a frame and rounds to 0, while 0.0084 s is 0.504 and rounds to 1.
    // Negative time and NaN give 0, and 1e12 s stops at the largest 32-bit int instead of
    // overflowing.
    const Case cases[] = {{0, 0},     {1, 60},      {0.3, 18},  {1.5, 90}, {0.0083, 0},
                          {0.0084, 1}, {-2, 0},     {std::nan(""), 0}, {1e12, 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(HeadlessLoop::framesFor(c.seconds), c.frames) << c.seconds;
}

class HeadlessLoopInputTest : public testsupport::HeadlessFixture {
protected:
    // The base set-up comes first, since the scene and the listener need a running director. The
    // start frame is read last, so frames spent on setting up are not counted by the tests.
    void SetUp() override {
        HeadlessFixture::SetUp();
        runScene(engine::Scene::create());
        auto* l = engine::EventListenerTouchOneByOne::create();
        // Builds one recording callback per phase. The inner lambda holds the phase pointer by
        // value; the pointers are to string literals, so they stay valid after SetUp returns.
        auto note = [this](const char* phase) {
            return [this, phase](engine::Touch* t, engine::Event*) {
                seen.push_back({phase, t->getLocation(), Director::getInstance()->getTotalFrames()});
            };
        };
        // Wrapped by hand because this callback must return a bool, which the recorder does not.
        // Returning true claims the touch; without it the moved, ended and cancelled phases would
        // not be delivered.
        l->onTouchBegan = [note](engine::Touch* t, engine::Event* e) {
            note("began")(t, e);
            return true;
        };
        l->onTouchMoved = note("moved");
        l->onTouchEnded = note("ended");
        l->onTouchCancelled = note("cancelled");
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
        startFrame = Director::getInstance()->getTotalFrames();
    }
    struct Seen {
        std::string phase;
        Vec2 at;
        uint64_t frame;  // frames completed before the phase was dispatched
    };
    std::vector<Seen> seen;
    uint64_t startFrame = 0;
};

// With n frames done, the press is dispatched and one frame runs, then the release is dispatched
// at n + 1 and a second frame runs.
TEST_F(HeadlessLoopInputTest, TapIsDownAFrameUpAFrame) {
    tap({100, 200});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].phase, "began");
    EXPECT_EQ(seen[1].phase, "ended");
    EXPECT_EQ(seen[1].at, Vec2(100, 200));
    EXPECT_EQ(seen[1].frame, seen[0].frame + 1);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), startFrame + 2);
}

TEST_F(HeadlessLoopInputTest, DragMovesInAStraightLineOneStepAFrame) {
    // 0.1 s is 6 frames, so each move covers a sixth of the way: 30 across and 15 up. With the
    // press and the release that makes 8 events, and 8 frames in all.
    drag({0, 0}, {180, 90}, 0.1);  // 6 moves
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen.front().phase, "began");
    EXPECT_EQ(seen.front().at, Vec2(0, 0));
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(seen[i].phase, "moved");
        EXPECT_NEAR(seen[i].at.x, 30 * i, 1e-4) << i;
        EXPECT_NEAR(seen[i].at.y, 15 * i, 1e-4) << i;
        EXPECT_EQ(seen[i].frame, seen[i - 1].frame + 1);
    }
    EXPECT_EQ(seen.back().phase, "ended");
    EXPECT_EQ(seen.back().at, Vec2(180, 90));
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), startFrame + 8);
}

TEST_F(HeadlessLoopInputTest, AZeroLengthDragStillMovesOnce) {
    // Zero seconds is zero frames, yet one move straight to the end point is still sent, between
    // the press and the release.
    drag({5, 5}, {50, 5}, 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].at, Vec2(50, 5));
}

TEST_F(HeadlessLoopInputTest, RawPhasesEachTakeAFrame) {
    headless().loop().touchDown({1, 1});
    headless().loop().touchMove({2, 2});
    headless().loop().touchCancel({3, 3});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].phase, "cancelled");
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), startFrame + 3);
}

class FixtureLookupTest : public testsupport::HeadlessFixture {};

TEST_F(FixtureLookupTest, FindsTheTopmostVisibleNodeOfAName) {
    engine::Scene* scene = engine::Scene::create();
    runScene(scene);
    // All these nodes share one name and size, so only draw order and visibility can decide which
    // is found.
    auto make = [](engine::Node* parent, int z, bool visible, Vec2 at) {
        engine::Node* n = engine::Node::create();
        n->setName("button");
        n->setContentSize({20, 20});
        n->setPosition(at);
        n->setVisible(visible);
        parent->addChild(n, z);
        return n;
    };
    // The z 0 node loses to the one at z 2. The z 5 node is hidden itself, and the last one is
    // visible but sits under a hidden parent at z 9, so neither may win despite the higher order.
    make(scene, 0, true, {0, 0});
    engine::Node* top = make(scene, 2, true, {100, 100});
    make(scene, 5, false, {200, 200});
    engine::Node* hiddenParent = engine::Node::create();
    hiddenParent->setVisible(false);
    scene->addChild(hiddenParent, 9);
    make(hiddenParent, 0, true, {300, 300});
    EXPECT_EQ(findByName("button"), top);
    EXPECT_EQ(findByName("nothing"), nullptr);

    // The overlay root is not part of the running scene, so this name is found only if the look-up
    // searches both trees.
    engine::Node* overlayOnly = engine::Node::create();
    overlayOnly->setName("banner");
    Director::getInstance()->getOverlayRoot()->addChild(overlayOnly);
    EXPECT_EQ(findByName("banner"), overlayOnly);
    EXPECT_FALSE(press("nothing"));
}

TEST_F(FixtureLookupTest, PressTapsTheCentreOfTheWorldBoundingBox) {
    engine::Scene* scene = engine::Scene::create();
    runScene(scene);
    engine::Node* holder = engine::Node::create();
    holder->setPosition(100, 0);
    scene->addChild(holder);
    engine::Node* button = engine::Node::create();
    button->setName("play");
    button->setContentSize({40, 20});
    button->setPosition(10, 10);
    holder->addChild(button);
    // Starts at a point the press cannot produce, so a touch that never arrives fails the
    // comparison below.
    Vec2 tapped{-1, -1};
    auto* l = engine::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
        tapped = t->getLocation();
        // Only the position of the press matters here, so the touch is declined and no later phase
        // follows.
        return false;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    EXPECT_TRUE(press("play"));
    // The holder's 100 plus the button's 10 puts the box's left edge at x 110, and half of 40
    // makes 130. Vertically it is 10 plus half of 20. Forgetting the parent's offset would give
    // 30.
    EXPECT_EQ(tapped, Vec2(130, 20));
}

TEST_F(FixtureLookupTest, StartsFromAKnownState) {
    // Other tests rely on these values: the content scale factor of 2 turns image pixels into half
    // as many units, and the trailing slash lets a file name be appended to dataDir() directly.
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), engine::Size(800, 1423));
    EXPECT_FLOAT_EQ(Director::getInstance()->getContentScaleFactor(), 2.0f);
    EXPECT_FALSE(dataDir().empty());
    EXPECT_EQ(dataDir().back(), '/');
    EXPECT_TRUE(platform().calls.empty());
}

}  // namespace
