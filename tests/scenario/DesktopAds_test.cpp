// The desktop's adverts against the engine's clock: interstitial pacing end to end (the game's
// timer, the load that takes 2 s, the card that takes 3 s), the banner in the bottom band, and
// what --no-ads leaves of them.
#include <gtest/gtest.h>

#include "DesktopFixture.h"
#include "app/desktop/AdStandIns.h"
#include "engine/Director.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/screens/HomeScene.h"

using app::desktop::kBannerName;
using app::desktop::kInterstitialName;
using engine::Director;

namespace {

class DesktopAdsTest : public desktoptest::DesktopFixture {
protected:
    /// A home scene entered now: its entry is one of the moments that ask for an interstitial.
    void enterHome() {
        // The frame after this lets the scene change happen, so the request made on entry has been
        // dealt with when the helper returns.
        GameManager::getInstance()->loadScene(HomeScene::createScene(), false);
        stepFrame();
    }
    bool interstitialOnScreen() const { return card(kInterstitialName) != nullptr; }
    bool logged(const std::string& start) const {
        // rfind with position 0 looks at the start of the line alone, so this tests for a prefix
        // and ignores whatever follows it.
        for (const std::string& line : logLines())
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }
};

TEST_F(DesktopAdsTest, InterstitialsArePacedByTheGameTimerAndTheTwoSecondLoad) {
    GameManager::getInstance();  // starts the pacing timer
    ASSERT_NE(startHost(), nullptr);

    // The times add up over the whole test and stand about half a second to either side of each
    // limit: 94.5 and 95.5 around the request at 95 s, 96.5 and 97.5 around the end of loading at
    // 97 s.
    runSeconds(94.5);
    EXPECT_EQ(countCalls("loadInterstitialAd"), 0u);
    runSeconds(1);
    EXPECT_EQ(countCalls("loadInterstitialAd"), 1u) << "the load is asked for at 95 s";
    runSeconds(1);
    EXPECT_FALSE(desktop->ads().isInterstitialAvailable()) << "96.5 s: still loading";
    runSeconds(1);
    EXPECT_TRUE(desktop->ads().isInterstitialAvailable()) << "97.5 s: loaded 2 s after the request";

    runSeconds(21.5);  // 119 s
    enterHome();
    EXPECT_FALSE(interstitialOnScreen()) << "loaded, but 120 s have not passed";
    EXPECT_EQ(countCalls("showInterstitialAd"), 0u);

    runSeconds(1.5);  // 120.5 s
    enterHome();
    EXPECT_TRUE(interstitialOnScreen());
    EXPECT_EQ(countCalls("showInterstitialAd"), 1u);
    EXPECT_FALSE(desktop->ads().isInterstitialAvailable()) << "showing it used it up";

    // The next one needs another 120 s and another load, asked for 95 s after the showing.
    const size_t loadsBefore = countCalls("loadInterstitialAd");
    // The card closes by itself after 3 s, so one seen at 60 s would be a new one. Both ways of
    // asking are tried, the scene entry and the direct call.
    runSeconds(60);
    enterHome();
    PCShowFullscreenAd();
    EXPECT_FALSE(interstitialOnScreen());
    runSeconds(34);  // 94 s after the showing
    EXPECT_EQ(countCalls("loadInterstitialAd"), loadsBefore);
    runSeconds(1.5);
    EXPECT_EQ(countCalls("loadInterstitialAd"), loadsBefore + 1);
    // 60 + 34 + 1.5 + 24 = 119.5 s. The load asked for at 95 s is long finished, so only the
    // pacing can refuse; one second later it no longer does.
    runSeconds(24);  // 119.5 s
    PCShowFullscreenAd();
    EXPECT_FALSE(interstitialOnScreen());
    EXPECT_EQ(countCalls("showInterstitialAd"), 1u);
    runSeconds(1);
    PCShowFullscreenAd();
    EXPECT_TRUE(interstitialOnScreen());
    EXPECT_EQ(countCalls("showInterstitialAd"), 2u);
}

TEST_F(DesktopAdsTest, TheInterstitialCardClosesAfterThreeSecondsOrOnAClick) {
    ASSERT_NE(startHost(), nullptr);
    struct Case {
        const char* name;
        bool click;
        double openFor;
    };
    // The first card is still open at 2.9 s and gone at 3.1 s. The second is clicked at 1.0 s, too
    // early for the countdown to have closed it.
    const Case cases[] = {{"runs out", false, 2.9}, {"clicked", true, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->ads().loadInterstitial();
        runSeconds(2.1);
        ASSERT_TRUE(desktop->ads().isInterstitialAvailable());
        desktop->ads().showInterstitial();
        runSeconds(c.openFor);
        ASSERT_TRUE(interstitialOnScreen());
        if (c.click) {
            tap({100, 100});
        } else {
            runSeconds(0.2);
        }
        EXPECT_FALSE(interstitialOnScreen());
        EXPECT_FALSE(desktop->ads().isInterstitialAvailable());
    }
}

TEST_F(DesktopAdsTest, TheInterstitialCardSwallowsTouchesAndTheBackKey) {
    enterHome();
    desktop->ads().loadInterstitial();
    runSeconds(2.1);
    desktop->ads().showInterstitial();
    runSeconds(0.5);
    // The button is found and touched although the card lies over it. About 1 s has passed at the
    // check below, so the card went because of the touch, and the scene must still be home because
    // the button never got it.
    ASSERT_TRUE(press("infinite")) << "the home scene's button, under the card";
    runSeconds(0.5);
    EXPECT_NE(dynamic_cast<HomeScene*>(Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_FALSE(interstitialOnScreen()) << "the click closed the card instead";

    desktop->ads().loadInterstitial();
    runSeconds(2.1);
    desktop->ads().showInterstitial();
    // Sent right after showing, when the countdown has hardly begun, so the key alone can have
    // closed the card.
    keyRelease(engine::KeyCode::Back);
    EXPECT_FALSE(interstitialOnScreen());
    EXPECT_EQ(countCalls("handleGameExit"), 0u) << "the home scene never heard the back key";
    EXPECT_FALSE(Director::getInstance()->isEndPending());
}

TEST_F(DesktopAdsTest, AnInterstitialIsOnlyAvailableForKindOneAndOnlyOnceLoaded) {
    EXPECT_FALSE(PCIsAdAvailable(kAdKindInterstitial));
    desktop->ads().loadInterstitial();
    stepFrame();
    EXPECT_FALSE(PCIsAdAvailable(kAdKindInterstitial));
    // A second request while loading keeps the first one's time.
    runSeconds(1);
    // Asked for about 1 s into the first load. If it started the 2 s again, the interstitial would
    // be ready at about 3 s and the check at 2.1 s would fail.
    PCLoadFullscreenAd();
    runSeconds(1.1);
    // Tried while an interstitial is ready; before that, every kind would be refused and the loop
    // would prove nothing.
    for (int kind : {0, 2, -1, 100}) EXPECT_FALSE(PCIsAdAvailable(kind)) << "kind " << kind;
    EXPECT_TRUE(PCIsAdAvailable(kAdKindInterstitial));

    desktop->ads().showInterstitial();
    EXPECT_FALSE(PCIsAdAvailable(kAdKindInterstitial));
    // Showing without a loaded one is refused and logged, not shown.
    runSeconds(3.5);
    // The 3.5 s before this outlast the first card, so a card on screen now could only come from
    // this call.
    desktop->ads().showInterstitial();
    EXPECT_FALSE(interstitialOnScreen());
    EXPECT_TRUE(logged("[desktop] showInterstitialAd without a loaded interstitial"));
}

TEST_F(DesktopAdsTest, TheBannerFillsTheBottomBandUntilHidden) {
    GameManager::getInstance()->setTutorialCompleted();
    ASSERT_NE(startHost(), nullptr);
    PCShowBannerAd();
    PCShowBannerAd();  // once on screen, not twice
    stepFrame();
    engine::Node* overlay = Director::getInstance()->getOverlayRoot();
    int banners = 0;
    // Each comparison adds 0 or 1. The children are counted because findByName returns a single
    // node and would not reveal a second banner.
    for (engine::Node* child : overlay->getChildren()) banners += child->getName() == kBannerName;
    EXPECT_EQ(banners, 1);
    engine::Node* banner = findByName(kBannerName);
    ASSERT_NE(banner, nullptr);
    const engine::Rect box = banner->getWorldBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinY(), 0);
    // The band is the running scene's bottom margin, so the banner covers just the part that the
    // layout keeps free.
    EXPECT_FLOAT_EQ(box.size.height, host->getBottomMargin());
    EXPECT_FLOAT_EQ(box.size.width, Director::getInstance()->getVisibleSize().width);
    ASSERT_EQ(banner->getChildrenCount(), 1u);
    EXPECT_EQ(textOf(banner->getChildren().front()), "Ad banner");

    PCHideBannerAd();
    stepFrame();
    EXPECT_EQ(findByName(kBannerName), nullptr);
}

TEST_F(DesktopAdsTest, WithoutALayoutTheBannerIsAHundredUnitsHigh) {
    // An empty layout gives the banner no band to measure itself by, so the fixed height has to
    // apply.
    GameManager::getInstance()->setLayoutConfig({});
    desktop->ads().showBanner();
    engine::Node* banner = findByName(kBannerName);
    ASSERT_NE(banner, nullptr);
    EXPECT_FLOAT_EQ(banner->getWorldBoundingBox().size.height, 100);
}

// Repeats the set-up with adverts switched off. The base SetUp runs first, then a desktop is
// installed whose settings differ from the headless ones in noAds alone.
class DesktopNoAdsTest : public DesktopAdsTest {
protected:
    void SetUp() override {
        DesktopAdsTest::SetUp();
        app::desktop::DesktopSettings settings = headlessSettings();
        settings.noAds = true;
        installDesktop(settings);
    }
};

TEST_F(DesktopNoAdsTest, NoBannerNoInterstitialAndVideosRewardAtOnce) {
    GameManager::getInstance()->setTutorialCompleted();
    ASSERT_NE(startHost(), nullptr);
    PCShowBannerAd();
    stepFrame();
    EXPECT_EQ(findByName(kBannerName), nullptr);

    // Past both the 95 s of the request and the 120 s of the pacing, so neither of them explains a
    // missing card.
    runSeconds(121);
    EXPECT_EQ(countCalls("loadInterstitialAd"), 1u) << "the game still asks";
    EXPECT_FALSE(PCIsAdAvailable(kAdKindInterstitial));
    PCShowFullscreenAd();
    EXPECT_FALSE(interstitialOnScreen());
    // The game finds nothing available and so does not even make the platform call.
    EXPECT_EQ(countCalls("showInterstitialAd"), 0u);

    // Read just before the video, so the check is on the gain and does not depend on the starting
    // balance.
    const int coins = GameManager::getInstance()->getCoins();
    PCWatchVideoAd();
    // One frame is enough for the reward, where a shown video would first have to run its
    // countdown.
    stepFrame();
    EXPECT_EQ(GameManager::getInstance()->getCoins(), coins + kRewardedVideoCoins);
    EXPECT_EQ(card(app::desktop::kRewardedVideoName), nullptr) << "no card to sit through";
}

}  // namespace
