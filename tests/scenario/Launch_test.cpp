// From the native hook to the first real screen: render settings, the splash, the atlas, the
// session count, the banner, the keys, and the background and foreground hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "game/play/TutorialScene.h"
#include "game/progress/GameManager.h"
#include "game/screens/HomeScene.h"
#include "game/screens/SplashScene.h"

using engine::Director;
using engine::KeyCode;

namespace {

class LaunchTest : public screenstest::ScreensFixture {};

TEST_F(LaunchTest, LaunchFixesTheRenderSettingsAndRunsTheSplashAlone) {
    // Start from settings the launch must replace, so each one is seen to be set.
    engine::GLContextAttrs odd;
    odd.depthBits = 16;
    odd.multisamplingCount = 4;
    engine::Application::setGLContextAttrs(odd);
    Director* director = Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(400, 600, engine::ResolutionPolicy::FixedWidth);
    director->setContentScaleFactor(1.0f);
    director->setAnimationInterval(0.5);

    ASSERT_TRUE(launch());

    const engine::GLContextAttrs attrs = engine::Application::getGLContextAttrs();
    const std::vector<int> got = {attrs.redBits,   attrs.greenBits,   attrs.blueBits,         attrs.alphaBits,
                                  attrs.depthBits, attrs.stencilBits, attrs.multisamplingCount};
    EXPECT_EQ(got, (std::vector<int>{8, 8, 8, 8, 24, 8, 0}));
    EXPECT_EQ(director->getOpenGLView()->getViewName(), "tallowbrine") << "a view the shell made is kept";
    EXPECT_EQ(director->getOpenGLView()->getDesignResolutionSize(), engine::Size(800, 1280));
    // 1280 / 0.9 = 1422.2, rounded up.
    EXPECT_EQ(director->getVisibleSize(), engine::Size(800, 1423));
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 2.0f);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);

    stepFrame();
    SplashScene* splash = running<SplashScene>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(runningScene()->getChildrenCount(), 1u);
    EXPECT_EQ(splash->getColor(), engine::Color3B(240, 228, 202));
    EXPECT_EQ(splash->getOpacity(), 255);
    EXPECT_EQ(splash->getContentSize(), engine::Size(800, 1423));
}

TEST_F(LaunchTest, AShellWithoutAViewGetsOneNamedWendermoor) {
    Director::getInstance()->setOpenGLView(nullptr);
    ASSERT_TRUE(launch());
    ASSERT_NE(Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getViewName(), "Wendermoor");
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getDesignResolutionSize(), engine::Size(800, 1280));
}

TEST_F(LaunchTest, TheNativeHookWritesOneLineUnderMainAndMakesTheOnlyApplication) {
    headless().clearLogLines();
    application = createGameApplication();
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[main] ", 0), 0u) << lines[0];
    EXPECT_EQ(engine::Application::getInstance(), application.get());
    EXPECT_NE(dynamic_cast<AppDelegate*>(application.get()), nullptr);
}

TEST_F(LaunchTest, HomeFollowsATenthOfASecondAfterTheAtlas) {
    store("tutorial_completed", true);
    ASSERT_TRUE(launch());
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->hasFrame("title.png"));

    stepFrame();  // headless, the atlas arrives in the first frame
    ASSERT_NE(running<SplashScene>(), nullptr);
    EXPECT_EQ(running<SplashScene>()->getLoadedTextureCount(), 1);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasFrame("title.png"));

    runFrames(4);  // 0.083 s in
    EXPECT_NE(running<SplashScene>(), nullptr) << "the splash left before its 0.1 s";
    runFrames(4);  // 0.15 s in
    EXPECT_NE(running<HomeScene>(), nullptr) << "the home scene did not follow the atlas";
}

TEST_F(LaunchTest, EveryLaunchCountsOneSessionBeforeTheAtlasLoads) {
    struct Case {
        const char* what;
        int before;  // -1: never stored
        int after;
    };
    const Case cases[] = {{"first launch", -1, 1}, {"a later launch", 41, 42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before < 0) {
            engine::KeyValueStore::getInstance()->deleteValueForKey("session_count");
        } else {
            store("session_count", c.before);
        }
        engine::RefPtr<engine::Scene> splash(SplashScene::createScene());
        ASSERT_TRUE(splash);
        EXPECT_EQ(storedInt("session_count"), c.after);
    }

    // A whole launch, splash to home, is still one session.
    store("session_count", 7);
    store("tutorial_completed", true);
    ASSERT_TRUE(launch());
    EXPECT_EQ(storedInt("session_count"), 8);
    runSeconds(0.5);
    ASSERT_NE(running<HomeScene>(), nullptr);
    EXPECT_EQ(storedInt("session_count"), 8);
}

TEST_F(LaunchTest, ABannerAndHomeOnceTheTutorialIsDoneTheTutorialBefore) {
    struct Case {
        bool tutorialCompleted;
        size_t bannerCalls;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.tutorialCompleted ? "tutorial completed" : "first run");
        platform().calls.clear();
        store("tutorial_completed", c.tutorialCompleted);
        engine::Scene* splash = SplashScene::createScene();
        ASSERT_NE(splash, nullptr);
        runScene(splash);
        runSeconds(0.5);
        EXPECT_EQ(callsTo("showBannerAd").size(), c.bannerCalls);
        EXPECT_EQ(running<SplashScene>(), nullptr) << "the splash never returns";
        if (c.tutorialCompleted) {
            EXPECT_NE(running<HomeScene>(), nullptr);
        } else {
            EXPECT_NE(running<TutorialScene>(), nullptr);
        }
    }
}

TEST_F(LaunchTest, OnlyTheFirstAtlasCompletionCounts) {
    store("tutorial_completed", true);
    ASSERT_TRUE(launch());
    stepFrame();
    SplashScene* splash = running<SplashScene>();
    ASSERT_NE(splash, nullptr);
    runFrames(3);
    // A late second completion must not restart the wait for the home scene.
    splash->textureLoadedCallBack(engine::TextureCache::getInstance()->addImage(SplashScene::kAtlasImage));
    EXPECT_EQ(splash->getLoadedTextureCount(), 2);
    runFrames(4);  // 0.13 s after the first completion, 0.07 s after the second
    EXPECT_NE(running<HomeScene>(), nullptr);
    EXPECT_EQ(callsTo("showBannerAd").size(), 1u);
}

TEST_F(LaunchTest, BackWhileLoadingEndsTheRunLoop) {
    ASSERT_TRUE(launch());
    keyRelease(KeyCode::Back);
    stepFrame();
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

TEST_F(LaunchTest, LeftAltOnTheSplashTakesADebugScreenshot) {
    ASSERT_TRUE(launch());
    stepFrame();
    Director::getInstance()->getOpenGLView()->setFrameZoomFactor(1.0f);
    keyRelease(KeyCode::LeftAlt);
    // The capture's completion leaves the view zoomed out, whether or not a file was written.
    EXPECT_FLOAT_EQ(Director::getInstance()->getOpenGLView()->getFrameZoomFactor(), 0.3f);
    EXPECT_FALSE(Director::getInstance()->isEnded());
}

TEST_F(LaunchTest, BackgroundStopsTheFrameLoopBeforeTellingTheGameAndForegroundRestartsIt) {
    store("tutorial_completed", true);
    ASSERT_TRUE(launch());
    runSeconds(0.5);
    std::vector<std::string> told;
    GameManager::getInstance()->addLifecycleObserver(
        [&] { told.push_back(Director::getInstance()->isAnimating() ? "stopped while running" : "stopped"); },
        [&] { told.push_back(Director::getInstance()->isAnimating() ? "resumed" : "resumed while stopped"); });

    application->applicationDidEnterBackground();
    const uint64_t frames = Director::getInstance()->getTotalFrames();
    runSeconds(1);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames) << "time moved in the background";

    application->applicationWillEnterForeground();
    runSeconds(1);
    EXPECT_GT(Director::getInstance()->getTotalFrames(), frames);
    EXPECT_EQ(told, (std::vector<std::string>{"stopped", "resumed"}));
    EXPECT_NE(running<HomeScene>(), nullptr) << "background and foreground change nothing else";
}

class ProbeAudio : public engine::AudioBackend {
public:
    explicit ProbeAudio(std::shared_ptr<bool> shutDown) : shutDown_(std::move(shutDown)) {}
    bool preload(const std::string&) override { return true; }
    int play(const std::string&, bool, float) override { return 1; }
    void shutdown() override { *shutDown_ = true; }

private:
    std::shared_ptr<bool> shutDown_;
};

TEST_F(LaunchTest, DestroyingTheApplicationShutsTheAudioDown) {
    auto shutDown = std::make_shared<bool>(false);
    engine::AudioEngine::setBackend(std::make_unique<ProbeAudio>(shutDown));
    ASSERT_TRUE(launch());
    runSeconds(0.5);
    EXPECT_FALSE(*shutDown);
    application.reset();
    EXPECT_TRUE(*shutDown);
}

// Without its atlas the game cannot draw a screen: the splash stays, says why once, and the back
// key still closes the application.
class LaunchWithoutAssetsTest : public screenstest::ScreensFixture {
protected:
    testsupport::HeadlessOptions options() const override {
        testsupport::HeadlessOptions o;
        o.assetsDir = "/nonexistent/tallowbrine-assets";
        return o;
    }
};

TEST_F(LaunchWithoutAssetsTest, TheSplashStaysAndBackStillCloses) {
    store("tutorial_completed", true);
    ASSERT_TRUE(launch());
    headless().clearLogLines();
    runSeconds(1);
    ASSERT_NE(running<SplashScene>(), nullptr);
    EXPECT_EQ(running<SplashScene>()->getLoadedTextureCount(), 1);
    EXPECT_TRUE(callsTo("showBannerAd").empty());
    size_t splashLines = 0;
    for (const std::string& line : logLines())
        if (line.rfind("[splash] ", 0) == 0) ++splashLines;
    EXPECT_EQ(splashLines, 1u);

    keyRelease(KeyCode::Back);
    stepFrame();
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

}  // namespace
