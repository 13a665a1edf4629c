/*
 * Checks the bridge between the game and the platform in both directions: the PC functions going
 * out and the exported JNI callbacks coming in. The test platform records outgoing calls and
 * opened addresses, which the tests clear and compare, and it answers questions from boolResults.
 * Some calls pass through GameManager first: the banner needs a finished tutorial, and the
 * full-screen ad needs 120 seconds on the timer and then a loaded ad. The callbacks are called as
 * plain C functions, and their effects are read from GameManager and the Director.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <stdlib.h>

#include <functional>

#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "game/platform/JniCallbacks.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "support/GameFixture.h"

using testsupport::GameFixture;
using testsupport::NotificationRecorder;

// Declared again as plain C symbols: this only links if the exported names are exactly these.
extern "C" void Java_games_corvalune_tallowbrine_JNIHelper_handleRewardedVideoComplete(void*, void*);
// JNI builds such a name from the package, the class and the method, so moving or renaming the
// Java class changes both symbols and the path in kHelper.
extern "C" void Java_games_corvalune_tallowbrine_JNIHelper_handleFinishGame(void*, void*);

namespace {

using engine::PlatformArg;

// The class from the symbols above, written with slashes as JNI expects in a class path.
constexpr const char* kHelper = "games/corvalune/tallowbrine/JNIHelper";
// JNI notation for two String arguments and no result. In the table below (II)V likewise takes two
// ints, and (I)Z takes an int and returns a boolean.
constexpr const char* kStringString = "(Ljava/lang/String;Ljava/lang/String;)V";

struct ExpectedCall {
    std::string method;
    std::string signature;
    std::vector<PlatformArg> args;
};

// `calls` is compared in order and `urls` separately, since a function may do either or both:
// PCContactSupport only opens an address, while PCMoreApps also tracks an event.
struct BridgeCase {
    const char* function;
    std::function<void()> invoke;
    std::vector<ExpectedCall> calls;
    std::vector<std::string> urls;
};

class PlatformBridgeTest : public GameFixture {
protected:
    // Environment variables belong to the process and not to the fixture, so they are cleared on
    // both sides of a test. Otherwise a value from the shell or from an earlier test would replace
    // the default addresses.
    void unsetUrlOverrides() {
        unsetenv("TALLOWBRINE_SUPPORT_URL");
        unsetenv("TALLOWBRINE_DEVELOPER_URL");
    }
    void SetUp() override {
        GameFixture::SetUp();
        unsetUrlOverrides();
    }
    void TearDown() override {
        unsetUrlOverrides();
        GameFixture::TearDown();
    }
};

TEST_F(PlatformBridgeTest, EveryCallReachesTheHelperClassWithItsSignatureAndArguments) {
    // PCShowBannerAd makes no call before the tutorial is completed, so its row in the table would
    // fail without this.
    GameManager::getInstance()->setTutorialCompleted();
    const std::vector<BridgeCase> cases = {
        {"PCShowLeaderboard", [] { PCShowLeaderboard(); }, {{"showLeaderboard", "()V", {}}}, {}},
        {"PCUpdateHighScore", [] { PCUpdateHighScore(3, 1250); }, {{"updateHighScore", "(II)V", {3, 1250}}}, {}},
        {"PCTrackEvent",
         [] { PCTrackEvent("sound_off", ""); },
         {{"trackEvent", kStringString, {std::string("sound_off"), std::string("")}}},
         {}},
        {"PCContactSupport", [] { PCContactSupport(); }, {}, {"https://corvalune.games/support/new"}},
        {"PCRateApp",
         [] { PCRateApp("home_scene"); },
         {{"trackEvent", kStringString, {std::string("rate_app"), std::string(R"({"triggered_by":"home_scene"})")}},
          {"rateApp", "()V", {}}},
         {}},
        {"PCShare",
         [] { PCShare(); },
         {{"trackEvent", kStringString, {std::string("share_app"), std::string("")}}, {"shareApp", "()V", {}}},
         {}},
        {"PCMoreApps",
         [] { PCMoreApps(); },
         {{"trackEvent", kStringString, {std::string("more_apps"), std::string("")}}},
         {"https://corvalune.games/games"}},
        {"PCShowBannerAd", [] { PCShowBannerAd(); }, {{"showBannerAd", "()V", {}}}, {}},
        {"PCHideBannerAd", [] { PCHideBannerAd(); }, {{"hideBannerAd", "()V", {}}}, {}},
        {"PCIsAdAvailable", [] { PCIsAdAvailable(1); }, {{"isAdAvailable", "(I)Z", {1}}}, {}},
        {"PCLoadFullscreenAd", [] { PCLoadFullscreenAd(); }, {{"loadInterstitialAd", "()V", {}}}, {}},
        {"PCWatchVideoAd", [] { PCWatchVideoAd(); }, {{"showRewardedVideo", "()V", {}}}, {}},
        {"PCHandleGameExit", [] { PCHandleGameExit(); }, {{"handleGameExit", "()V", {}}}, {}},
    };
    for (const BridgeCase& c : cases) {
        // The recording keeps growing, so each row starts from an empty one.
        platform().calls.clear();
        platform().urls.clear();
        c.invoke();
        // ASSERT, because the loop below indexes the recorded calls by the expected count and
        // would run past the end if fewer were made.
        ASSERT_EQ(platform().calls.size(), c.calls.size()) << c.function;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            const engine::PlatformCall& made = platform().calls[i];
            EXPECT_EQ(made.classPath, kHelper) << c.function;
            EXPECT_EQ(made.method, c.calls[i].method) << c.function;
            EXPECT_EQ(made.signature, c.calls[i].signature) << c.function;
            EXPECT_EQ(made.args, c.calls[i].args) << c.function;
        }
        EXPECT_EQ(platform().urls, c.urls) << c.function;
    }
}

TEST_F(PlatformBridgeTest, IsAdAvailablePassesOnThePlatformsAnswer) {
    // No answer is set yet, and the test platform then says no.
    EXPECT_FALSE(PCIsAdAvailable(1));
    platform().boolResults["isAdAvailable"] = true;
    EXPECT_TRUE(PCIsAdAvailable(1));
}

TEST_F(PlatformBridgeTest, WebAddressesCanBeOverriddenFromTheEnvironment) {
    setenv("TALLOWBRINE_SUPPORT_URL", "https://example.test/help", 1);
    setenv("TALLOWBRINE_DEVELOPER_URL", "https://example.test/dev", 1);
    PCContactSupport();
    PCMoreApps();
    EXPECT_EQ(platform().urls, (std::vector<std::string>{"https://example.test/help", "https://example.test/dev"}));

    // The address follows the variable even after it has been used once, so it is looked up again
    // on each call and not remembered.
    setenv("TALLOWBRINE_SUPPORT_URL", "", 1);  // empty means unset, not an empty address
    EXPECT_EQ(supportPageUrl(), "https://corvalune.games/support/new");
}

TEST_F(PlatformBridgeTest, NoBannerBeforeTheTutorialIsCompleted) {
    PCShowBannerAd();
    EXPECT_TRUE(platform().calls.empty());
    GameManager::getInstance()->setTutorialCompleted();
    PCShowBannerAd();
    EXPECT_EQ(callsTo("showBannerAd").size(), 1u);
}

TEST_F(PlatformBridgeTest, FullscreenAdWaitsFor120SecondsAndALoadedAd) {
    auto* game = GameManager::getInstance();

    // No seconds have passed, so the request ends at the timer and the platform is not even asked.
    PCShowFullscreenAd();
    EXPECT_TRUE(callsTo("isAdAvailable").empty()) << "the timer is asked first";
    EXPECT_TRUE(callsTo("showInterstitialAd").empty());

    runSeconds(120);
    PCShowFullscreenAd();
    EXPECT_EQ(callsTo("isAdAvailable").size(), 1u);
    EXPECT_TRUE(callsTo("showInterstitialAd").empty()) << "nothing loaded yet";
    runSeconds(5);
    EXPECT_EQ(game->getInterstitialSeconds(), 125) << "a refused show leaves the timer counting";

    // From here on an ad is loaded. Showing it sets the timer back to 0, unlike the refused
    // attempt above.
    platform().boolResults["isAdAvailable"] = true;
    PCShowFullscreenAd();
    EXPECT_EQ(callsTo("showInterstitialAd").size(), 1u);
    EXPECT_EQ(game->getInterstitialSeconds(), 0);

    // The wait starts again from the ad just shown: 119 seconds are one too few, and the next
    // second makes 120 and allows the second ad.
    runSeconds(119);
    PCShowFullscreenAd();
    EXPECT_EQ(callsTo("showInterstitialAd").size(), 1u);
    runSeconds(1);
    PCShowFullscreenAd();
    EXPECT_EQ(callsTo("showInterstitialAd").size(), 2u);
}

TEST_F(PlatformBridgeTest, RateAppRecordsTheClickAndKeepsKnownSourcesByteForByte) {
    for (const char* source : {"home_scene", "game_scene"}) {
        // Compared as text and not parsed, so even an added space after the colon would fail.
        EXPECT_EQ(rateAppEventParameters(source), std::string(R"({"triggered_by":")") + source + "\"}");
    }
    // Building the parameters alone does not count as a click; only PCRateApp records one.
    EXPECT_FALSE(GameManager::getInstance()->isRateAppBtnClicked());
    PCRateApp("home_scene");
    // Dropping the store loses what was not flushed, so the click must have been saved at once.
    engine::KeyValueStore::destroyInstance();
    EXPECT_TRUE(GameManager::getInstance()->isRateAppBtnClicked());
}

TEST_F(PlatformBridgeTest, RateAppSourcesThatNeedEscapingStillGiveValidJson) {
    // The explicit length of 8 keeps the zero byte and what follows it, which a plain C string
    // would cut off. The last source closes the quotes and tries to add a member of its own.
    const std::vector<std::string> sources = {
        R"(say "hi")", "back\\slash", "two\nlines", "tab\there", std::string("nul\0byte", 8), "caf\xC3\xA9", "",
        R"(","injected":")",
    };
    for (const std::string& source : sources) {
        platform().calls.clear();
        PCRateApp(source);
        auto events = callsTo("trackEvent");
        ASSERT_EQ(events.size(), 1u);
        // args[0] is the event name and args[1] the JSON text.
        const std::string& text = std::get<std::string>(events[0].args[1]);
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        ASSERT_FALSE(doc.HasParseError()) << text;
        ASSERT_TRUE(doc.IsObject());
        // Unescaped, the last source would still parse but give two members, so valid JSON alone
        // proves too little.
        EXPECT_EQ(doc.MemberCount(), 1u) << text;
        ASSERT_TRUE(doc.HasMember("triggered_by") && doc["triggered_by"].IsString()) << text;
        // Built with its length because the value may contain a zero byte; read as a C string,
        // "nul\0byte" would end after "nul".
        EXPECT_EQ(std::string(doc["triggered_by"].GetString(), doc["triggered_by"].GetStringLength()), source);
    }
}

TEST_F(PlatformBridgeTest, EachFinishedVideoCredits300AndAnnouncesIt) {
    NotificationRecorder notes;
    Java_games_corvalune_tallowbrine_JNIHelper_handleRewardedVideoComplete(nullptr, nullptr);
    Java_games_corvalune_tallowbrine_JNIHelper_handleRewardedVideoComplete(nullptr, nullptr);
    // The default balance of 1000 plus 2 × 300. The second call is not taken for a repeat of the
    // first.
    EXPECT_EQ(GameManager::getInstance()->getCoins(), 1600);
    EXPECT_EQ(notes.names, (std::vector<std::string>{"notif_1", "notif_1"}));
}

TEST_F(PlatformBridgeTest, FinishGameEndsTheDirector) {
    auto* director = engine::Director::getInstance();
    ASSERT_FALSE(director->isEnded());
    Java_games_corvalune_tallowbrine_JNIHelper_handleFinishGame(nullptr, nullptr);
    // The end is checked after one more frame, which lets the director act on the request.
    stepFrame();
    EXPECT_TRUE(director->isEnded());
}

}  // namespace
