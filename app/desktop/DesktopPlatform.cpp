/*
 * Answers the calls the game makes to its phone platform with desktop counterparts: adverts, a
 * local leaderboard, an analytics file, web pages and an optional scores service. The constructor
 * registers a handler for each method name through handle(), which checks the call's signature
 * before the body runs. The bodies fetch arguments by position and type and pass them to the
 * member that does the work. Answers reach the game through callbacks such as handleTicketSeed and
 * handleFinishGame, some of them inside the call itself.
 */
#include "app/desktop/DesktopPlatform.h"

#include "app/desktop/LeaderboardPanel.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "game/platform/PlatformBridge.h"
#include "game/platform/PlatformCallbacks.h"
#include "game/progress/GameManager.h"
#include "game/progress/LevelManager.h"

using engine::PlatformArg;
using engine::PlatformCall;

namespace app::desktop {
namespace {

constexpr const char* kModule = "desktop";
constexpr const char* kVoid = "()V";
constexpr const char* kIntInt = "(II)V";
constexpr const char* kTextText = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kIntToBool = "(I)Z";
constexpr const char* kInt = "(I)V";
constexpr const char* kText = "(Ljava/lang/String;)V";
constexpr const char* kDefaultRateUrl = "https://corvalune.games/games/tallowbrine/rate";
constexpr const char* kDefaultShareUrl = "https://corvalune.games/games/tallowbrine/share";

// Null when there is no argument at that position or it is not an int, so callers test before use.
// The pointer leads into the call and must not be kept after it.
const int* intArg(const PlatformCall& call, size_t i) {
    return i < call.args.size() ? std::get_if<int>(&call.args[i]) : nullptr;
}

const std::string* textArg(const PlatformCall& call, size_t i) {
    return i < call.args.size() ? std::get_if<std::string>(&call.args[i]) : nullptr;
}

AdSettings adSettingsFor(const DesktopSettings& settings) {
    AdSettings ads;
    ads.adsEnabled = !settings.noAds;
    // A reward function in the settings replaces the game's own video callback; it is not called
    // in addition.
    ads.reward = settings.reward ? settings.reward : postRewardedVideoComplete;
    // Covered by a full-screen advert, the game does what it does when a phone sends it to the
    // background (an endless game is saved), without the frame loop stopping for the card.
    ads.covered = [](bool covered) {
        if (covered)
            GameManager::getInstance()->handleGameStopped();
        else
            GameManager::getInstance()->handleGameResumed();
    };
    // The band every scene keeps free at the bottom is where a phone puts its banner.
    ads.bannerHeight = [] { return GameManager::getInstance()->getLayoutConfig().bottomMargin; };
    return ads;
}

}  // namespace

std::string ratePageUrl() { return platformUrlSetting("rateUrl", "TALLOWBRINE_RATE_URL", kDefaultRateUrl); }

std::string sharePageUrl() { return platformUrlSetting("shareUrl", "TALLOWBRINE_SHARE_URL", kDefaultShareUrl); }

// The later members read settings_, because the parameter has been moved from by then. settings_
// must therefore be declared before urls_ and ads_ in the class, since members are initialised in
// declaration order.
DesktopPlatform::DesktopPlatform(DesktopSettings settings)
    : settings_(std::move(settings)),
      urls_(!settings_.headless, "xdg-open", settings_.spawner),
      ads_(adSettingsFor(settings_)) {
    // The handlers test scores_ when they run, not when they are installed, so it may be set after
    // this.
    installHandlers();
    if (!settings_.scoresUrl.empty()) scores_ = std::make_unique<ScoresClient>(settings_.scoresUrl);
    setUrlHandler([this](const std::string& url) { urls_.open(url); });
}

DesktopPlatform::~DesktopPlatform() {
    // The panel was given leaderboard_ and scores_, which go away with this object, so an open one
    // is closed first. Without a Director it is left as it is.
    if (leaderboardPanel_ && leaderboardPanel_->isOpen() && engine::Director::getInstanceIfExists())
        leaderboardPanel_->close();
}

DesktopPlatform* DesktopPlatform::installed() {
    // Null when no backend is installed or it is of another type, so callers must check.
    return dynamic_cast<DesktopPlatform*>(engine::Platform::getBackend());
}

void DesktopPlatform::handle(const char* method, const char* signature, Body body) {
    // The handler keeps method and signature as bare pointers, so both must outlive it, as string
    // literals do.
    setHandler(method, [method, signature, body = std::move(body)](const PlatformCall& call) {
        // A call to updateHighScore with "(I)V" instead of "(II)V" is logged and answered false,
        // and its body never sees the wrong arguments.
        if (call.signature != signature) {
            engine::logError(kModule, std::string(method) + call.signature + " is not " + method + signature + "; ignored");
            return false;
        }
        return body(call);
    });
}

// Body must return a bool, but a "()V" method has no result, so the false carries no meaning.
void DesktopPlatform::handleVoid(const char* method, std::function<void()> action) {
    handle(method, kVoid, [action = std::move(action)](const PlatformCall&) {
        action();
        return false;
    });
}

void DesktopPlatform::installHandlers() {
    handleVoid("showLeaderboard", [this] { showLeaderboard(); });
    handle("updateHighScore", kIntInt, [this](const PlatformCall& call) {
        const int* mode = intArg(call, 0);
        const int* score = intArg(call, 1);
        // An argument that is missing or of the wrong type drops the call without a log line; the
        // other handlers that take arguments do likewise.
        if (mode && score) leaderboard_.submit(*mode, *score, engine::Platform::currentTimeMillis());
        return false;
    });
    handle("trackEvent", kTextText, [this](const PlatformCall& call) {
        const std::string* name = textArg(call, 0);
        const std::string* params = textArg(call, 1);
        if (name && params) analytics_.track(*name, *params);
        return false;
    });
    // The address is looked up at each call, not fixed when the handler is installed.
    handleVoid("rateApp", [] { engine::Platform::openUrl(ratePageUrl()); });
    handleVoid("shareApp", [] { engine::Platform::openUrl(sharePageUrl()); });
    handleVoid("showBannerAd", [this] { ads_.showBanner(); });
    handleVoid("hideBannerAd", [this] { ads_.hideBanner(); });
    handle("isAdAvailable", kIntToBool, [this](const PlatformCall& call) {
        const int* kind = intArg(call, 0);
        // False for any other kind of advert, and also while an interstitial is still loading:
        // with the default load time of 2 s, asking after 1 s gets false.
        return kind && *kind == kAdKindInterstitial && ads_.isInterstitialAvailable();
    });
    handleVoid("loadInterstitialAd", [this] { ads_.loadInterstitial(); });
    handleVoid("showInterstitialAd", [this] { ads_.showInterstitial(); });
    handleVoid("showRewardedVideo", [this] { ads_.showRewardedVideo(); });
    // Without a scores service every game is local: no ticket to hand over, no record to send.
    handle("startGame", kInt, [this](const PlatformCall& call) {
        // When takeTicket() has nothing for this mode, no seed is handed over.
        const int* mode = intArg(call, 0);
        if (!scores_ || !mode) return false;
        // Answered inside the call, as a phone's helper would.
        if (const std::optional<uint32_t> seed = scores_->takeTicket(*mode)) handleTicketSeed(*mode, *seed);
        return false;
    });
    handle("gameRecordFinished", kText, [this](const PlatformCall& call) {
        const std::string* record = textArg(call, 0);
        // This feeds the scores service only; the local leaderboard gets its score through
        // updateHighScore.
        if (scores_ && record) scores_->recordFinished(*record);
        return false;
    });
    handleVoid("requestDailyGame", [this] {
        if (!scores_) {
            engine::logInfo(kModule, "today's game needs a scores service; none is set");
            return;
        }
        // The seed arrives through this callback and is passed on under kGameModeMoves, whereas
        // startGame uses the mode it was called with. The callback captures nothing, so it does
        // not itself rely on this object still existing.
        scores_->requestDailyGame([](uint32_t seed) { handleTicketSeed(kGameModeMoves, seed); });
    });
    // Nothing to ask on a desktop: the platform answers with its finish callback at once.
    handleVoid("handleGameExit", handleFinishGame);
}

void DesktopPlatform::showLeaderboard() {
    // A second request while the panel is open leaves it in place instead of opening another over
    // it.
    if (isLeaderboardShown()) return;
    // Without a scores service the panel gets a null pointer and has the local leaderboard alone.
    leaderboardPanel_.reset(openLeaderboardPanel(leaderboard_, scores_.get()));
}

// A pointer alone does not mean the panel is showing, as a closed one may still be held here until
// the next showLeaderboard() replaces it.
bool DesktopPlatform::isLeaderboardShown() const { return leaderboardPanel_ && leaderboardPanel_->isOpen(); }

}  // namespace app::desktop
