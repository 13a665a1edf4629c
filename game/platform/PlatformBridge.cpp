#include "game/platform/PlatformBridge.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "game/play/GameScene.h"
#include "game/progress/GameManager.h"

namespace {

constexpr const char* kSettingsFile = "config/platform.json";
// A handful of addresses; anything far bigger or deeper is not a settings file.
constexpr engine::JsonLimits kSettingsLimits{64 * 1024, 4};
// Used only when the settings file is missing or lacks the address.
constexpr const char* kDefaultSupportUrl = "https://corvalune.games/support/new";
constexpr const char* kDefaultDeveloperUrl = "https://corvalune.games/games";

constexpr const char* kSigVoid = "()V";

void callVoid(const char* method, const char* signature = kSigVoid, std::vector<engine::PlatformArg> args = {}) {
    engine::Platform::callStaticVoidMethod(kJniHelperClass, method, signature, std::move(args));
}

// The address under `key` in the settings file, or empty (a damaged file says why in one line).
std::string settingsFileValue(const char* key) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // No file is a normal set-up (a phone shell ships none): the built-in addresses are meant for it.
    if (!files->isFileExist(kSettingsFile)) return {};
    // An unreadable file is reported by the file layer itself.
    const auto text = files->readText(kSettingsFile, kSettingsLimits.maxBytes);
    if (!text) return {};
    rapidjson::Document doc;
    std::string why;
    if (!engine::readJson(*text, doc, kSettingsLimits, &why)) {
        engine::logError("platform", std::string(kSettingsFile) + " is refused, " + why + "; using the built-in " + key);
        return {};
    }
    if (!doc.IsObject()) {
        engine::logError("platform", std::string(kSettingsFile) + " is not a JSON object; using the built-in " + key);
        return {};
    }
    const auto it = doc.FindMember(key);
    if (it == doc.MemberEnd() || !it->value.IsString() || it->value.GetStringLength() == 0) {
        engine::logError("platform", std::string(kSettingsFile) + " has no text '" + key + "'; using the built-in one");
        return {};
    }
    return {it->value.GetString(), it->value.GetStringLength()};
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
    engine::JsonWriter writer(buffer);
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

namespace {
// The mode of the game PCStartGame is starting, while the platform side answers it.
int gStartingMode = 0;
}  // namespace

void PCStartGame(int mode) {
    gStartingMode = mode;
    callVoid("startGame", "(I)V", {mode});
    gStartingMode = 0;
}

void PCGameRecordFinished(std::string record) {
    callVoid("gameRecordFinished", "(Ljava/lang/String;)V", {std::move(record)});
}

void PCRequestDailyGame() { callVoid("requestDailyGame"); }

bool handleTicketSeed(int mode, int64_t seed) {
    if (mode < kGameModeEndless || mode > kGameModeTimed || seed < 0 || seed > int64_t{UINT32_MAX}) {
        engine::logError("platform", "a ticket seed " + std::to_string(seed) + " for mode " + std::to_string(mode) +
                                         " is out of range; ignored");
        return false;
    }
    GameManager* game = GameManager::getInstance();
    game->setNextGameSeed(static_cast<uint32_t>(seed));
    if (gStartingMode == mode) return true;
    if (gStartingMode != 0) {
        // An answer for another mode than the one starting: the game keeps its local seed.
        game->takeNextGameSeed();
        engine::logError("platform", "a ticket seed for mode " + std::to_string(mode) + " answered a game of mode " +
                                         std::to_string(gStartingMode) + "; ignored");
        return false;
    }
    game->loadScene(GameScene::createScene(mode), false);
    return true;
}

void handleWatchVideoCompleted() { GameManager::getInstance()->addCoins(kRewardedVideoCoins, true); }

std::string platformUrlSetting(const char* key, const char* envVar, const char* fallback) {
    if (const char* value = envVar ? std::getenv(envVar) : nullptr; value && *value) return value;
    std::string fromFile = settingsFileValue(key);
    return fromFile.empty() ? std::string(fallback) : fromFile;
}

std::string supportPageUrl() { return platformUrlSetting("supportUrl", "TALLOWBRINE_SUPPORT_URL", kDefaultSupportUrl); }

std::string developerPageUrl() {
    return platformUrlSetting("developerUrl", "TALLOWBRINE_DEVELOPER_URL", kDefaultDeveloperUrl);
}
