// The director: resolution policy, scene changes, ending, the frame order and the overlay.
#include "engine/Director.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "CoreProbes.h"
#include "engine/Actions.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "support/HeadlessFixture.h"

using coretest::countOf;
using coretest::ProbeNode;
using coretest::ProbeScene;
using engine::Director;
using engine::RenderView;
using engine::Size;

namespace {

// The scale is the frame width divided by 800, and the visible height is the frame height divided
// by that scale, rounded up. For 1080 x 1920 that is 1.35 and 1422.2, so 1423. For 640 x 1136 it
// is exactly 1420, which float error must not lift to 1421.
TEST(RenderViewTest, FixedWidthSpansTheFrameAndRoundsTheVisibleHeightUp) {
    struct Case {
        Size frame;
        Size visible;
        float scale;
    };
    const Case cases[] = {
        {{1080, 1920}, {800, 1423}, 1.35f}, {{720, 1280}, {800, 1423}, 0.9f},  {{768, 1024}, {800, 1067}, 0.96f},
        {{1080, 2160}, {800, 1600}, 1.35f}, {{720, 1520}, {800, 1689}, 0.9f},  {{800, 1280}, {800, 1280}, 1.0f},
        {{1600, 2560}, {800, 1280}, 2.0f},  {{640, 1136}, {800, 1420}, 0.8f},
    };
    for (const Case& c : cases) {
        engine::RefPtr<RenderView> view(RenderView::create("test", c.frame));
        view->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::FixedWidth);
        EXPECT_EQ(view->getVisibleSize(), c.visible) << c.frame.width << "x" << c.frame.height;
        EXPECT_FLOAT_EQ(view->getScale(), c.scale) << c.frame.width << "x" << c.frame.height;
    }
    // This test runs without the headless fixture, so it empties the autorelease pool itself.
    engine::AutoreleasePool::getInstance()->clear();
}

class DirectorTest : public testsupport::HeadlessFixture {
protected:
    Director* director() { return Director::getInstance(); }
    // Belongs to the fixture and not to the test body, because a scene that is still running when
    // the body ends writes its last entries later.
    std::vector<std::string> journal;
};

TEST_F(DirectorTest, WindowPixelsMapToDesignUnitsWithYUp) {
    RenderView* view = director()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->framePixelsToDesign({0, 0}), engine::Vec2(0, 1423));
    // The scale is 0.9, so the bottom edge of the window is at 1423 - 1422.2, a little above 0.
    // That is the part by which the visible height was rounded up.
    EXPECT_EQ(view->framePixelsToDesign({720, 1280}), engine::Vec2(800, 1423 - 1280 / 0.9f));
    EXPECT_EQ(director()->getVisibleSize(), Size(800, 1423));
}

// A refused size leaves the earlier value in place, and a view created with an unusable one falls
// back to 720 x 1280. There are three refusals, so three log lines.
TEST_F(DirectorTest, UnusableSizesAreRefusedWithALogLine) {
    RenderView* view = director()->getOpenGLView();
    view->setFrameSize({0, 100});
    view->setDesignResolutionSize(-800, 1280, engine::ResolutionPolicy::FixedWidth);
    EXPECT_EQ(view->getFrameSize(), Size(720, 1280));
    EXPECT_EQ(view->getVisibleSize(), Size(800, 1423));
    engine::RefPtr<RenderView> fallback(RenderView::create("bad", {std::nanf(""), 10}));
    EXPECT_EQ(fallback->getFrameSize(), Size(720, 1280));
    EXPECT_EQ(logLines().size(), 3u);
}

TEST_F(DirectorTest, AReplacedSceneLeavesAtTheNextFrameWithItsExitAndIsReleased) {
    director()->runWithScene(ProbeScene::create("A", &journal));
    EXPECT_EQ(director()->getRunningScene(), nullptr) << "the first scene also waits for the frame";
    stepFrame();
    ASSERT_EQ(journal, std::vector<std::string>{"+A"});

    ProbeScene* b = ProbeScene::create("B", &journal);
    director()->replaceScene(b);
    EXPECT_EQ(director()->getRunningScene()->getName(), "A");
    stepFrame();
    // The old scene is exited, cleaned up and destroyed before the new one enters, so the two do
    // not run at the same time.
    EXPECT_EQ(journal, (std::vector<std::string>{"+A", "-A", "cleanup A", "~A", "+B"}));
    EXPECT_EQ(director()->getRunningScene(), b);
}

// B is replaced while it is still waiting, so it gets no enter, but it must still be released.
// Entries are counted instead of compared as a list because the moment of its release is left
// open.
TEST_F(DirectorTest, ReplacingTwiceInOneFrameDropsTheSceneThatNeverRan) {
    director()->runWithScene(ProbeScene::create("A", &journal));
    stepFrame();
    director()->replaceScene(ProbeScene::create("B", &journal));
    director()->replaceScene(ProbeScene::create("C", &journal));
    stepFrame();
    EXPECT_EQ(countOf(journal, "+B"), 0);
    EXPECT_EQ(countOf(journal, "~B"), 1);
    EXPECT_EQ(countOf(journal, "-A"), 1);
    EXPECT_EQ(director()->getRunningScene()->getName(), "C");
}

TEST_F(DirectorTest, APushedOverScenePausesAndComesBackOnPop) {
    ProbeScene* a = ProbeScene::create("A", &journal);
    director()->runWithScene(a);
    stepFrame();
    director()->pushScene(ProbeScene::create("B", &journal));
    stepFrame();
    // A pushed-over scene exits but gets no cleanup and is not destroyed, since it has to be able
    // to return. Popping B gives it the full exit, cleanup and release, and A enters a second
    // time.
    EXPECT_EQ(journal, (std::vector<std::string>{"+A", "-A", "+B"})) << "no cleanup for the pushed-over scene";
    director()->popScene();
    stepFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"+A", "-A", "+B", "-B", "cleanup B", "~B", "+A"}));
    EXPECT_EQ(director()->getRunningScene(), a);

    // The change waits for the next frame, like the other scene changes.
    director()->popScene();
    stepFrame();
    EXPECT_TRUE(director()->isEnded()) << "popping the last scene ends the loop";
}

TEST_F(DirectorTest, EndGivesTheRunningSceneItsExitThenCallsOnEnd) {
    director()->runWithScene(ProbeScene::create("A", &journal));
    stepFrame();
    director()->setOnEnd([this] { journal.push_back("end"); });
    int ticks = 0;
    // An interval of 0 means every frame, so this would count the ending frame if that frame still
    // ran timers.
    director()->getRunningScene()->schedule([&](float) { ++ticks; }, 0, "tick");
    director()->end();
    // end() is a request: the loop is not over until the next frame has given the scene its exit.
    EXPECT_FALSE(director()->isEnded());
    stepFrame();
    EXPECT_TRUE(director()->isEnded());
    // The end callback comes after the scene's exit and cleanup. There is no ~A in the list, so
    // the scene still exists at this point.
    EXPECT_EQ(journal, (std::vector<std::string>{"+A", "-A", "cleanup A", "end"}));
    EXPECT_EQ(ticks, 0) << "the ending frame runs no timers";
    const uint64_t frames = director()->getTotalFrames();
    runFrames(5);
    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_EQ(ticks, 0);
}

TEST_F(DirectorTest, AStoppedLoopRunsNoFramesUntilStarted) {
    director()->runWithScene(engine::Scene::create());
    stepFrame();
    int ticks = 0;
    director()->getRunningScene()->schedule([&](float) { ++ticks; }, 0, "tick");
    director()->stopAnimation();
    runFrames(10);
    EXPECT_EQ(ticks, 0);
    director()->startAnimation();
    runFrames(10);
    EXPECT_EQ(ticks, 10);
    // One frame before the stop and ten after the restart. The ten asked for while stopped count
    // neither as frames nor as time.
    EXPECT_EQ(director()->getTotalFrames(), 11u);
    EXPECT_NEAR(director()->getTotalTime(), 11.0 / 60, 1e-5);
}

TEST_F(DirectorTest, AFrameRunsSyncWorkInputTimersActionsDrawingThenTheDrain) {
    engine::Scene* scene = engine::Scene::create();
    director()->runWithScene(scene);
    stepFrame();
    // The steps are set up in nearly the reverse of the order they should run in, so the result
    // reflects the director's frame order and not the order of these calls.
    scene->addChild(ProbeNode::create("draw", &journal));
    auto* touch = engine::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        journal.push_back("input");
        return false;
    };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(touch, 1);
    scene->scheduleOnce(
        [this](float) {
            journal.push_back("timer");
            // Has no parent, so the autorelease pool is its last owner. Its destruction marks the
            // moment the pool is drained, which must come after drawing.
            ProbeNode::create("unowned", &journal);
        },
        0, "t");
    scene->runAction(engine::CallFunc::create([this] { journal.push_back("action"); }));
    director()->queueTouchBegan(0, {1, 1});
    director()->performInMainThread([this] { journal.push_back("work"); });
    director()->addFrameSync([this] { journal.push_back("sync"); });
    // Drops what the setup wrote, such as the enter entry of the draw node, so the list covers one
    // frame.
    journal.clear();
    stepFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"sync", "work", "input", "timer", "action", "draw", "~unowned"}));
}

TEST_F(DirectorTest, WorkFromOtherThreadsRunsOnTheMainThreadAtTheNextFrame) {
    std::vector<int> done;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // t is copied because the queued work runs after the thread's own function has
            // returned. The vector needs no lock, as it is touched on the main thread when the
            // frame runs the work.
            for (int i = 0; i < 50; ++i) director()->performInMainThread([&done, t] { done.push_back(t); });
        });
    for (auto& th : threads) th.join();
    // All the threads are done and still nothing has run, so the work was queued and not carried
    // out on the calling thread.
    EXPECT_TRUE(done.empty());
    stepFrame();
    // 4 threads with 50 pieces each give 200. Fewer would mean that calls made at the same moment
    // overwrote each other in the queue.
    EXPECT_EQ(done.size(), 200u);
}

TEST_F(DirectorTest, AFrameSyncRunsEveryFrameUntilRemoved) {
    int runs = 0;
    const int id = director()->addFrameSync([&] { ++runs; });
    runFrames(3);
    director()->removeFrameSync(id);
    runFrames(3);
    EXPECT_EQ(runs, 3);
}

TEST_F(DirectorTest, TheOverlaySurvivesScenesAndIsDrawnAboveThem) {
    engine::Node* overlay = director()->getOverlayRoot();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isRunning());
    EXPECT_EQ(overlay->getContentSize(), Size(800, 1423));
    overlay->addChild(ProbeNode::create("overlay", &journal));
    director()->runWithScene(engine::Scene::create());
    stepFrame();
    // Even a child with a z order of 1000 is drawn before the overlay, because the overlay comes
    // after the whole scene and is not sorted into it.
    director()->getRunningScene()->addChild(ProbeNode::create("scene", &journal), 1000);
    journal.clear();
    stepFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"scene", "overlay"}));

    director()->replaceScene(engine::Scene::create());
    stepFrame();
    // The overlay is not part of the scene, so replacing the scene neither removes its children
    // nor stops them.
    EXPECT_EQ(overlay->getChildrenCount(), 1u);
    EXPECT_TRUE(overlay->getChildren()[0]->isRunning());
}

// Fills each place that can hold nodes or listeners (the running scene, its children, the
// dispatcher and the overlay) and checks that each node is destroyed exactly once.
TEST_F(DirectorTest, ResetTearsEverythingDown) {
    ProbeScene* scene = ProbeScene::create("A", &journal);
    director()->runWithScene(scene);
    stepFrame();
    scene->addChild(ProbeNode::create("child", &journal));
    director()->getEventDispatcher()->addCustomEventListener("x", [](engine::EventCustom*) {});
    director()->getOverlayRoot()->addChild(ProbeNode::create("overlay", &journal));
    Director::reset();
    EXPECT_EQ(countOf(journal, "-A"), 1);
    EXPECT_EQ(countOf(journal, "~A"), 1);
    EXPECT_EQ(countOf(journal, "~child"), 1);
    EXPECT_EQ(countOf(journal, "~overlay"), 1);
    // Has to come before the checks below, because director() makes a new director when there is
    // none. Those checks then show that the new one starts empty.
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    EXPECT_EQ(director()->getEventDispatcher()->getListenerCount(), 0u);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, NullScenesAreRefused) {
    director()->runWithScene(nullptr);
    director()->replaceScene(nullptr);
    director()->pushScene(nullptr);
    // With no scene at all, a pop is refused like the null scenes and does not end the loop,
    // unlike popping the last running scene. Each of the four calls logs one line.
    director()->popScene();
    stepFrame();
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(director()->isEnded());
    EXPECT_EQ(logLines().size(), 4u);
}

}  // namespace
