// The desktop's rewarded video: a 5 s countdown card that pays through the game's reward entry
// when it runs out, and pays nothing when closed early.
#include <gtest/gtest.h>

#include <thread>

#include "DesktopFixture.h"
#include "app/PlatformSetup.h"
#include "app/desktop/AdStandIns.h"
#include "engine/Director.h"
#include "game/platform/PlatformBridge.h"
#include "game/platform/PlatformCallbacks.h"
#include "game/progress/GameManager.h"

using app::desktop::kRewardedVideoName;
using app::desktop::kVideoCloseName;
using app::desktop::kVideoCountdownName;

namespace {

// Plays the rewarded video in game time and watches two things, whether the card is on screen and
// how many coins the game holds. The balance starts at 1000 and a reward adds 300, so the total
// tells how many were paid. A reward is posted first and credited at the next frame, which is why
// the tests that report one directly step a frame before they look. Long runs after an ending are
// there to catch a payment that comes late or twice.
constexpr int kStartCoins = 1000;

class DesktopRewardedVideoTest : public desktoptest::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // The host lies under the card and counts the back presses that reach it.
        ASSERT_NE(startHost(), nullptr);
    }
    static bool videoOnScreen() { return card(kRewardedVideoName) != nullptr; }
    static int coins() { return GameManager::getInstance()->getCoins(); }
    static std::string countdown() {
        auto* video = card(kRewardedVideoName);
        return video ? textOf(video->getChildByName(kVideoCountdownName)) : "(no video)";
    }
};

TEST_F(DesktopRewardedVideoTest, AVideoWatchedToTheEndPaysOnceAndTwoPayTwice) {
    testsupport::NotificationRecorder notifications;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        PCWatchVideoAd();
        ASSERT_TRUE(videoOnScreen());
        const char* expected[] = {"Reward in 5\u2026", "Reward in 4\u2026", "Reward in 3\u2026", "Reward in 2\u2026",
                                  "Reward in 1\u2026"};
        // A text is read at the start of its second and again half way through. Five of them take
        // 5.0 s, and the extra 0.1 s after the loop carries the card past its end and lets the
        // posted reward be credited.
        for (const char* text : expected) {
            EXPECT_EQ(countdown(), text);
            EXPECT_EQ(coins(), kStartCoins + 300 * (round - 1)) << "nothing is paid before the end";
            runSeconds(0.5);
            EXPECT_EQ(countdown(), text) << "the text changes once a second";
            runSeconds(0.5);
        }
        runSeconds(0.1);
        EXPECT_FALSE(videoOnScreen());
        EXPECT_EQ(coins(), kStartCoins + 300 * round);
        runSeconds(6);
        EXPECT_EQ(coins(), kStartCoins + 300 * round) << "paid once per video";
    }
    EXPECT_EQ(coins(), kStartCoins + 600);
    // One notification for each payment, and no others.
    EXPECT_EQ(notifications.names, (std::vector<std::string>{"notif_1", "notif_1"}));
}

TEST_F(DesktopRewardedVideoTest, ClosingEarlyPaysNothing) {
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    // An ASSERT inside a lambda leaves the lambda alone, so the checks in the loop still run if
    // the press fails.
    const Case cases[] = {
        {"the close area", [this] { ASSERT_TRUE(press(kVideoCloseName)); }},
        {"the back key", [this] { keyRelease(engine::KeyCode::Back); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        PCWatchVideoAd();
        // At 4.5 s the countdown is in its last second. The 2 s run after closing go well past the
        // 5 s mark, where a countdown still alive would pay.
        runSeconds(4.5);
        c.close();
        EXPECT_FALSE(videoOnScreen());
        runSeconds(2);
        EXPECT_EQ(coins(), kStartCoins);
    }
    EXPECT_EQ(host->backPresses, 0) << "the card took the back key";
}

TEST_F(DesktopRewardedVideoTest, AClickOutsideTheCloseAreaNeitherClosesNorReachesTheScene) {
    PCWatchVideoAd();
    runSeconds(1);
    tap({400, 300});
    tap({20, 20});
    EXPECT_TRUE(videoOnScreen());
    // The taps opened nothing in the scene below.
    EXPECT_EQ(popupOnTop(), nullptr);
    // 1 s and 4.1 s make 5.1 s, so the video ends on time only if the clicks neither stopped nor
    // restarted it.
    runSeconds(4.1);
    EXPECT_EQ(coins(), kStartCoins + 300);
}

TEST_F(DesktopRewardedVideoTest, AVideoAskedForWhileOneShowsIsIgnored) {
    PCWatchVideoAd();
    runSeconds(2);
    PCWatchVideoAd();
    // Two seconds in, the first video shows 3; a restart would show 5. It ends at 2 + 3.1 = 5.1 s,
    // and the 6 s after that would bring out a second one that had been queued.
    EXPECT_EQ(countdown(), "Reward in 3\u2026");
    runSeconds(3.1);
    EXPECT_FALSE(videoOnScreen());
    runSeconds(6);
    EXPECT_EQ(coins(), kStartCoins + 300);
}

TEST_F(DesktopRewardedVideoTest, TheDriversVideoCompleteEndsTheVideoOnScreenWithOnePayment) {
    PCWatchVideoAd();
    runSeconds(1);
    app::reportVideoComplete();
    EXPECT_FALSE(videoOnScreen());
    // The card goes at once, but the coins come with this frame.
    stepFrame();
    EXPECT_EQ(coins(), kStartCoins + 300);
    runSeconds(6);
    EXPECT_EQ(coins(), kStartCoins + 300) << "the countdown went with the card";

    // Without a video on screen it is the platform's callback as it stands.
    app::reportVideoComplete();
    stepFrame();
    EXPECT_EQ(coins(), kStartCoins + 600);
}

// A phone's platform side posts its reward to the render thread; the desktop's does the same, so
// a reward from any thread is credited at the start of a frame on the main thread.
TEST_F(DesktopRewardedVideoTest, ARewardFromAnyThreadIsCreditedOnTheMainThreadAtTheNextFrame) {
    const std::thread::id mainThread = std::this_thread::get_id();
    // A default id belongs to no thread, so the comparison below also fails if the event never
    // arrives.
    std::thread::id creditedOn;
    const auto listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        GameManager::kCustomEventName, [&](engine::EventCustom*) { creditedOn = std::this_thread::get_id(); });
    // Joining makes sure the reward has been posted before the coins are read, so the unchanged
    // balance is not a matter of timing.
    std::thread([] { postRewardedVideoComplete(); }).join();
    EXPECT_EQ(coins(), kStartCoins) << "nothing happens off the main thread";
    stepFrame();
    EXPECT_EQ(coins(), kStartCoins + 300);
    EXPECT_EQ(creditedOn, mainThread);
    // The listener refers to locals of this test and has to go before they do.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(DesktopRewardedVideoTest, AVideoOnScreenWhenThePlatformSideGoesPaysNothingLater) {
    PCWatchVideoAd();
    runSeconds(1);
    // Installing a new platform side takes the old one's card off the screen; the 6 s that follow
    // outlast the 4 s its countdown had left.
    installDesktop(headlessSettings());
    EXPECT_FALSE(videoOnScreen());
    runSeconds(6);
    EXPECT_EQ(coins(), kStartCoins);
}

}  // namespace
