#include "game/platform/PlatformBridge.h"

#include <cstdlib>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <utility>
#include <vector>

#include "engine/Platform.h"
#include "game/progress/GameManager.h"

namespace {

// The two web addresses live here until they move to a config file.
constexpr const char* kDefaultSupportUrl = "https://corvalune.games/support/new";
constexpr const char* kDefaultDeveloperUrl = "https://corvalune.games/games";

constexpr const char* kSigVoid = "()V";

void callVoid(const char* method, const char* signature = kSigVoid, std::vector<engine::PlatformArg> args = {}) {
    engine::Platform::callStaticVoidMethod(kJniHelperClass, method, signature, std::move(args));
}

std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

}  // namespace

void PCShowLeaderboard() { callVoid("showLeaderboard"); }

void PCUpdateHighScore(int mode, int score) { callVoid("updateHighScore", "(II)V", {mode, score}); }

void PCTrackEvent(std::string eventName, std::string parameters) {
    callVoid("trackEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {std::move(eventName), std::move(parameters)});
}

void PCContactSupport() { engine::Platform::openUrl(supportPageUrl()); }

std::string rateAppEventParameters(const std::string& triggeredBy) {
    // Written by a JSON writer, so a source with quotes or control characters stays valid JSON.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("triggered_by");
    writer.String(triggeredBy.data(), static_cast<rapidjson::SizeType>(triggeredBy.size()));
    writer.EndObject();
    return buffer.GetString();
}

void PCRateApp(const std::string& triggeredBy) {
    PCTrackEvent("rate_app", rateAppEventParameters(triggeredBy));
    GameManager::getInstance()->setRateAppBtnClicked(true);
    callVoid("rateApp");
}

void PCShare() {
    PCTrackEvent("share_app", "");
    callVoid("shareApp");
}

void PCMoreApps() {
    PCTrackEvent("more_apps", "");
    engine::Platform::openUrl(developerPageUrl());
}

void PCShowBannerAd() {
    if (!GameManager::getInstance()->isTutorialCompleted()) return;
    callVoid("showBannerAd");
}

void PCHideBannerAd() { callVoid("hideBannerAd"); }

bool PCIsAdAvailable(int adKind) {
    return engine::Platform::callStaticBoolMethod(kJniHelperClass, "isAdAvailable", "(I)Z", {adKind});
}

void PCLoadFullscreenAd() { callVoid("loadInterstitialAd"); }

void PCShowFullscreenAd() {
    auto* game = GameManager::getInstance();
    if (!game->canShowInterstitialAd()) return;
    callVoid("showInterstitialAd");
    game->interstitialAdTimerStart();
}

void PCWatchVideoAd() { callVoid("showRewardedVideo"); }

void PCHandleGameExit() { callVoid("handleGameExit"); }

void handleWatchVideoCompleted() { GameManager::getInstance()->addCoins(kRewardedVideoCoins, true); }

std::string supportPageUrl() { return envOr("TALLOWBRINE_SUPPORT_URL", kDefaultSupportUrl); }

std::string developerPageUrl() { return envOr("TALLOWBRINE_DEVELOPER_URL", kDefaultDeveloperUrl); }
