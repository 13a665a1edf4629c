#pragma once
// The desktop plays the phone's helper class: a handler for every method the game's bridge
// calls, backed by local stand-ins (analytics file, leaderboard, advert cards, the browser).
#include <functional>
#include <memory>
#include <string>

#include "app/desktop/AdStandIns.h"
#include "app/desktop/AnalyticsLog.h"
#include "app/desktop/Leaderboard.h"
#include "app/desktop/ScoresClient.h"
#include "app/desktop/UrlOpener.h"
#include "engine/Platform.h"

namespace app::desktop {

struct DesktopSettings {
    /// Headless: web addresses are checked and recorded, but nothing is ever started.
    bool headless = false;
    bool noAds = false;
    /// A finished rewarded video; empty: the game's reward, handed to the main thread.
    std::function<void()> reward;
    /// Starts the browser; empty: posix_spawnp (tests put a recorder here).
    UrlOpener::Spawner spawner;
    /// The scores service's address; empty: every game stays local.
    std::string scoresUrl;
};

/// The store page (rating) and the share page: "rateUrl" / "shareUrl" of config/platform.json,
/// overridden by TALLOWBRINE_RATE_URL / TALLOWBRINE_SHARE_URL.
std::string ratePageUrl();
std::string sharePageUrl();

class DesktopPlatform : public engine::NativePlatformBackend {
public:
    explicit DesktopPlatform(DesktopSettings settings = {});
    ~DesktopPlatform() override;

    /// The installed backend when it is the desktop's, else null.
    static DesktopPlatform* installed();

    AdStandIns& ads() { return ads_; }
    Leaderboard& leaderboard() { return leaderboard_; }
    AnalyticsLog& analytics() { return analytics_; }
    UrlOpener& urlOpener() { return urls_; }
    /// Null when no scores service is set.
    ScoresClient* scores() { return scores_.get(); }

    /// Opens the leaderboard panel (once: a second call while it is open changes nothing).
    void showLeaderboard();
    bool isLeaderboardShown() const;

private:
    using Body = std::function<bool(const engine::PlatformCall&)>;
    /// A handler that refuses, with one log line, a call whose signature is not `signature`.
    void handle(const char* method, const char* signature, Body body);
    /// handle() for a method of no arguments and no answer ("()V").
    void handleVoid(const char* method, std::function<void()> action);
    void installHandlers();

    DesktopSettings settings_;
    AnalyticsLog analytics_;
    Leaderboard leaderboard_;
    UrlOpener urls_;
    AdStandIns ads_;
    engine::RefPtr<OverlayCard> leaderboardPanel_;
    std::unique_ptr<ScoresClient> scores_;
};

}  // namespace app::desktop
