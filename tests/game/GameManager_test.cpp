/*
 * Checks how the GameManager singleton keeps progress, sends notifications, paces ads, classifies
 * screens, switches scenes, names screenshots and tells lifecycle observers. The tests stand on
 * GameFixture, moving time with runSeconds and runFrames and reading platform requests through
 * callsTo. GameManager keeps its progress in the KeyValueStore singleton, so some tests write or
 * read keys there directly, and one destroys both objects to imitate a restart. The ad timer runs
 * from the moment the instance exists, so the pacing tests fetch the instance before they let time
 * pass.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <set>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "game/progress/GameManager.h"
#include "support/GameFixture.h"

using testsupport::GameFixture;
using testsupport::NotificationRecorder;

namespace {

class GameManagerTest : public GameFixture {};

TEST_F(GameManagerTest, FirstLaunchReadsDefaultsWithoutStoringAnything) {
    auto* game = GameManager::getInstance();
    EXPECT_EQ(game->getCoins(), 1000);
    EXPECT_FALSE(game->isTutorialCompleted());
    EXPECT_EQ(game->getUserSession(), 0);
    EXPECT_FALSE(game->isRateAppBtnClicked());
    EXPECT_FALSE(game->getShowRateApp());
    // Checked after all the getters, so a getter that wrote its default back into the store would
    // fail here.
    EXPECT_TRUE(engine::KeyValueStore::getInstance()->allValues().empty());
}

TEST_F(GameManagerTest, EachWriteIsFlushedOnItsOwnAndSurvivesARestart) {
    // One write and the check that must still hold after a restart; what names the case in a
    // failure message.
    struct WriteCase {
        const char* what;
        std::function<void(GameManager*)> write;
        std::function<bool(GameManager*)> check;
    };
    const std::vector<WriteCase> cases = {
        {"addCoins", [](GameManager* g) { g->addCoins(-300, true); }, [](GameManager* g) { return g->getCoins() == 700; }},
        {"incrUserSession", [](GameManager* g) { g->incrUserSession(); },
         [](GameManager* g) { return g->getUserSession() == 1; }},
        {"setTutorialCompleted", [](GameManager* g) { g->setTutorialCompleted(); },
         [](GameManager* g) { return g->isTutorialCompleted(); }},
        {"setRateAppBtnClicked", [](GameManager* g) { g->setRateAppBtnClicked(true); },
         [](GameManager* g) { return g->isRateAppBtnClicked(); }},
    };
    for (const WriteCase& c : cases) {
        // Takes out the balance left by an earlier case, so addCoins starts from the default 1000
        // and 1000 - 300 gives the 700 its check expects.
        engine::KeyValueStore::getInstance()->deleteValueForKey("coins");
        engine::KeyValueStore::getInstance()->flush();
        c.write(GameManager::getInstance());
        // Closing the store drops whatever was not flushed.
        GameManager::destroyInstance();
        // With both singletons gone, the getInstance call in the check builds them anew, and the
        // value can only come from what the write itself flushed.
        engine::KeyValueStore::destroyInstance();
        EXPECT_TRUE(c.check(GameManager::getInstance())) << c.what;
    }
}

TEST_F(GameManagerTest, AddCoinsBroadcastsTheBalanceChangeOnlyWhenAsked) {
    NotificationRecorder notes;
    auto* game = GameManager::getInstance();

    game->addCoins(-300, true);
    // Reads the key itself with -1 as fallback, so a balance that was never stored shows up as -1
    // instead of hiding behind the default of 1000.
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey("coins", -1), 700);
    EXPECT_EQ(notes.names, (std::vector<std::string>{"notif_1"}));

    game->addCoins(50, false);
    EXPECT_EQ(game->getCoins(), 750);
    // Still the one name from the first call: adding 50 with false changes the balance to 750 but
    // sends nothing.
    EXPECT_EQ(notes.names.size(), 1u);
}

TEST_F(GameManagerTest, CountersSaturateInsteadOfWrappingOnACorruptStore) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    auto* store = engine::KeyValueStore::getInstance();
    auto* game = GameManager::getInstance();

    // Written behind the manager's back after it was created, so getCoins has to read the store
    // and not a remembered balance. Adding 300 to kMax - 100 would pass the limit by 200, and the
    // sum must stop at kMax.
    store->setIntegerForKey("coins", kMax - 100);
    game->addCoins(300, true);
    EXPECT_EQ(game->getCoins(), kMax);

    // A negative balance can only come from a damaged store: it reads as none.
    store->setIntegerForKey("coins", kMin + 100);
    EXPECT_EQ(game->getCoins(), 0);
    // Taking 300 more from kMin + 100 would fall below the int range if it were computed on the
    // stored value as it stands; the balance must stay at 0.
    game->addCoins(-300, true);
    EXPECT_EQ(game->getCoins(), 0);

    // The session counter has the same upper stop: one more than kMax stays kMax.
    store->setIntegerForKey("session_count", kMax);
    game->incrUserSession();
    EXPECT_EQ(game->getUserSession(), kMax);
}

// Two recorders listen at once, which shows that one trigger reaches both and that neither uses
// the notification up.
TEST_F(GameManagerTest, TriggerNotificationCarriesTheNameAsPayload) {
    NotificationRecorder first;
    NotificationRecorder second;
    GameManager::getInstance()->triggerNotification("notif_2");
    EXPECT_EQ(first.names, (std::vector<std::string>{"notif_2"}));
    EXPECT_EQ(second.names, (std::vector<std::string>{"notif_2"}));
}

TEST_F(GameManagerTest, PaletteIsACopyOfTheSevenStickColours) {
    auto* game = GameManager::getInstance();
    const std::vector<engine::Color3B> expected = {
        {126, 179, 76}, {244, 191, 58}, {97, 187, 211}, {218, 101, 64},
        {125, 85, 124}, {154, 112, 194}, {122, 164, 124},
    };
    auto palette = game->getVtrStickColor();
    EXPECT_EQ(palette, expected);

    // Changing and lengthening the returned vector must leave the manager's own palette alone, so
    // the second read still equals the expected seven colours.
    palette[0] = {0, 0, 0};
    palette.push_back({1, 2, 3});
    EXPECT_EQ(game->getVtrStickColor(), expected);
}

TEST_F(GameManagerTest, LayoutConfigRoundTrips) {
    auto* game = GameManager::getInstance();
    game->setLayoutConfig({116, 120, 1300});
    EXPECT_FLOAT_EQ(game->getLayoutConfig().headerHeight, 116);
    EXPECT_FLOAT_EQ(game->getLayoutConfig().bottomMargin, 120);
    EXPECT_FLOAT_EQ(game->getLayoutConfig().headerButtonY, 1300);
}

// One point on the pacing timeline: how long the timer has run, whether the platform reports a
// loaded ad, and what must follow. expectedLoads counts load requests since the start, and
// expectAvailabilityAsked tells whether the platform was consulted at all.
struct PacingCase {
    int seconds;
    bool adLoaded;
    size_t expectedLoads;
    bool expectedCanShow;
    bool expectAvailabilityAsked;
};

class InterstitialPacingTest : public GameFixture, public ::testing::WithParamInterface<PacingCase> {};

// Loading is requested at 95 seconds and showing is allowed from 120, which leaves the ad 25
// seconds to arrive.
TEST_P(InterstitialPacingTest, PreloadsAt95AndAllowsFrom120) {
    const PacingCase& c = GetParam();
    platform().boolResults["isAdAvailable"] = c.adLoaded;
    auto* game = GameManager::getInstance();

    runSeconds(c.seconds);
    EXPECT_EQ(game->getInterstitialSeconds(), c.seconds);
    EXPECT_EQ(callsTo("loadInterstitialAd").size(), c.expectedLoads);

    // Has to run before the next check, because this is the call that asks the platform. Before
    // 120 seconds the answer is false without asking, even when an ad is loaded.
    EXPECT_EQ(game->canShowInterstitialAd(), c.expectedCanShow);
    EXPECT_EQ(!callsTo("isAdAvailable").empty(), c.expectAvailabilityAsked);
}

// The pairs 94/95 and 119/120 sit on either side of the two limits. At 120 without a loaded ad the
// platform is asked and the answer is still no, and the 300 row shows that a longer wait does not
// request a second load.
INSTANTIATE_TEST_SUITE_P(Ticks, InterstitialPacingTest,
                         ::testing::Values(PacingCase{94, true, 0, false, false},
                                           PacingCase{95, true, 1, false, false},
                                           PacingCase{119, true, 1, false, false},
                                           PacingCase{120, true, 1, true, true},
                                           PacingCase{120, false, 1, false, true},
                                           PacingCase{300, true, 1, true, true}));

// The first 100 seconds include one preload at 95. After the restart 94 seconds add none, and the
// 95th brings the second, so a restart clears both the count and the memory of having preloaded.
TEST_F(GameManagerTest, RestartingThePacingTimerCountsFromZeroAgain) {
    auto* game = GameManager::getInstance();
    runSeconds(100);
    ASSERT_EQ(callsTo("loadInterstitialAd").size(), 1u);

    game->interstitialAdTimerStart();
    EXPECT_EQ(game->getInterstitialSeconds(), 0);
    runSeconds(94);
    EXPECT_EQ(callsTo("loadInterstitialAd").size(), 1u);
    runSeconds(1);
    EXPECT_EQ(callsTo("loadInterstitialAd").size(), 2u);
}

// Stopping throws away the 10 seconds already counted. The 200 seconds that follow are well past
// the 95 second preload point, so a timer still running would leave a load request behind.
TEST_F(GameManagerTest, StoppedPacingTimerNeitherCountsNorPreloads) {
    auto* game = GameManager::getInstance();
    runSeconds(10);
    game->interstitialAdTimerStop();
    EXPECT_EQ(game->getInterstitialSeconds(), 0);
    runSeconds(200);
    EXPECT_EQ(game->getInterstitialSeconds(), 0);
    EXPECT_TRUE(callsTo("loadInterstitialAd").empty());
}

struct ScreenCase {
    engine::Size frame;
    int expectedType;
};

class ScreenHeightTypeTest : public GameFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenHeightTypeTest, ClassifiesTheVisibleShape) {
    setFrameSize(GetParam().frame);
    EXPECT_EQ(GameManager::getInstance()->getScreenHeightType(), GetParam().expectedType)
        << "frame " << GetParam().frame.width << "x" << GetParam().frame.height;
}

// An 800-wide frame maps one pixel to one design unit, which puts the ratio exactly on a threshold.
INSTANTIATE_TEST_SUITE_P(Frames, ScreenHeightTypeTest,
                         ::testing::Values(ScreenCase{{720, 1280}, 3}, ScreenCase{{720, 1520}, 5},
                                           ScreenCase{{768, 1024}, 1}, ScreenCase{{800, 1184}, 2},
                                           ScreenCase{{800, 1183}, 1}, ScreenCase{{800, 1296}, 3},
                                           ScreenCase{{800, 1295}, 2}, ScreenCase{{800, 1584}, 4},
                                           ScreenCase{{800, 1583}, 3}, ScreenCase{{800, 1680}, 5},
                                           ScreenCase{{800, 1679}, 4}, ScreenCase{{1080, 2160}, 4}));

TEST_F(GameManagerTest, LoadSceneReplacesOrPushes) {
    auto* director = engine::Director::getInstance();
    auto* game = GameManager::getInstance();
    // The test holds its own references, so the pointers stay good for comparison whatever the
    // director does with its own.
    engine::RefPtr<engine::Scene> first(engine::Scene::create());
    engine::RefPtr<engine::Scene> second(engine::Scene::create());
    engine::RefPtr<engine::Scene> third(engine::Scene::create());

    game->loadScene(first.get(), false);
    // A frame runs between each request and its check, so the test does not depend on the switch
    // happening inside the call.
    runFrames(1);
    EXPECT_EQ(director->getRunningScene(), first.get());

    game->loadScene(second.get(), false);
    runFrames(1);
    EXPECT_EQ(director->getRunningScene(), second.get());

    game->loadScene(third.get(), true);
    runFrames(1);
    EXPECT_EQ(director->getRunningScene(), third.get());
    // Popping tells a push from a replace: only if third was pushed is second still underneath to
    // come back.
    director->popScene();
    runFrames(1);
    EXPECT_EQ(director->getRunningScene(), second.get()) << "a pushed scene sits on top of the one it covered";
}

TEST_F(GameManagerTest, LoadSceneWithoutASceneIsIgnored) {
    auto* director = engine::Director::getInstance();
    engine::RefPtr<engine::Scene> scene(engine::Scene::create());
    GameManager::getInstance()->loadScene(scene.get(), false);
    runFrames(1);
    // A null scene must leave the running one in place, also after the next frame.
    GameManager::getInstance()->loadScene(nullptr, false);
    runFrames(1);
    EXPECT_EQ(director->getRunningScene(), scene.get());
}

TEST_F(GameManagerTest, ScreenshotIsNamedByTheTimeAndResetsTheZoom) {
    auto* director = engine::Director::getInstance();
    auto* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    std::string error;
    auto window = engine::Window::create({true, view->getFrameSize(), "test"}, &error);
    ASSERT_TRUE(window) << error;
    director->setRenderBackend(window->getBackend());
    engine::RefPtr<engine::Scene> scene(engine::Scene::create());
    GameManager::getInstance()->loadScene(scene.get(), false);
    runFrames(1);

    // Set to something other than 0.3 beforehand, so the check below proves that taking the
    // screenshot changed the zoom.
    view->setFrameZoomFactor(0.5f);
    GameManager::getInstance()->takeScreenShot();
    runFrames(2);

    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 0.3f);
    // The whole file name must match: at least 13 digits, the length of a present-day time in
    // milliseconds, and then .png. A name with a suffix such as -2 would not count.
    const std::regex name(R"(\d{13,}\.png)");
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(engine::FileUtils::getInstance()->getWritablePath()))
        if (std::regex_match(entry.path().filename().string(), name)) ++shots;
    EXPECT_EQ(shots, 1);
    // The backend comes from the local window, so the director has to let go of it before the
    // window is destroyed at the end of the test.
    director->setRenderBackend(nullptr);
}

TEST_F(GameManagerTest, ScreenshotsInOneMillisecondOrAfterTheClockWentBackKeepEachOther) {
    auto* director = engine::Director::getInstance();
    std::string error;
    auto window = engine::Window::create({true, director->getOpenGLView()->getFrameSize(), "test"}, &error);
    ASSERT_TRUE(window) << error;
    director->setRenderBackend(window->getBackend());
    engine::RefPtr<engine::Scene> scene(engine::Scene::create());
    GameManager::getInstance()->loadScene(scene.get(), false);
    runFrames(1);

    int64_t now = 1700000000500;
    // The clock reads now by reference, so the loop sets the time by assigning to it. The clock is
    // taken out again before now goes out of scope.
    engine::Platform::setClockForTesting([&now] { return now; });
    // The repeated time gives the -2 name, and the step back to 400 gets a plain name of its own.
    // Returning to 500 must then find both earlier files and move on to -3, which comparing with
    // the last time alone would miss.
    for (const int64_t at : {1700000000500, 1700000000500, 1700000000400, 1700000000500}) {
        now = at;
        GameManager::getInstance()->takeScreenShot();
    }
    engine::Platform::setClockForTesting(nullptr);

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(engine::FileUtils::getInstance()->getWritablePath()))
        if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
    const std::set<std::string> expected = {"1700000000400.png", "1700000000500.png", "1700000000500-2.png",
                                            "1700000000500-3.png"};
    // No frame runs after the shots, so the four files must already be written when takeScreenShot
    // returns.
    EXPECT_EQ(names, expected);
    director->setRenderBackend(nullptr);
}

TEST_F(GameManagerTest, LifecycleObserversHearStopAndResumeUntilRemoved) {
    auto* game = GameManager::getInstance();
    std::vector<std::string> heard;
    int a = game->addLifecycleObserver([&] { heard.push_back("a stop"); }, [&] { heard.push_back("a resume"); });
    // Declared before the call because the lambda needs the id that addLifecycleObserver has yet
    // to return. It is captured by reference and assigned before any handler runs.
    int b = 0;
    b = game->addLifecycleObserver(
        [&] {
            heard.push_back("b stop");
            game->removeLifecycleObserver(b);  // removing oneself while being told is allowed
        },
        nullptr);

    // The first stop reaches both observers and b removes itself, so the resume and the second
    // stop are heard by a alone. The third stop comes after a is removed and adds nothing.
    game->handleGameStopped();
    game->handleGameResumed();
    game->handleGameStopped();
    game->removeLifecycleObserver(a);
    game->handleGameStopped();

    EXPECT_EQ(heard, (std::vector<std::string>{"a stop", "b stop", "a resume", "a stop"}));
}

TEST_F(GameManagerTest, DestroyingTheStoreStopsItsTimer) {
    // Creating the instance is enough to start the ad timer, and the 100 seconds below would pass
    // its preload point at 95 if it outlived the instance.
    GameManager::getInstance();
    GameManager::destroyInstance();
    runSeconds(100);  // a timer left behind would call into freed memory
    EXPECT_TRUE(callsTo("loadInterstitialAd").empty());
}

}  // namespace
