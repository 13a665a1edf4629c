#include "app/PlatformSetup.h"

#include <memory>

#include "app/desktop/DesktopPlatform.h"
#include "engine/Platform.h"
#include "game/platform/PlatformCallbacks.h"

namespace app {

void installDesktopPlatform(const Options& options, std::function<void(const std::string&)> openUrl) {
    desktop::DesktopSettings settings;
    if (openUrl) {
        // The address is checked before any spawn; 0: no child process to wait for.
        settings.spawner = [openUrl = std::move(openUrl)](const std::vector<std::string>& argv) {
            if (!argv.empty()) openUrl(argv.back());
            return pid_t(0);
        };
    }
    settings.headless = options.headless;
    settings.noAds = options.noAds;
    settings.scoresUrl = desktop::scoresServiceUrl(options.scoresUrl);
    engine::Platform::setBackend(std::make_unique<desktop::DesktopPlatform>(std::move(settings)));
}

void reportVideoComplete() {
    // Through the card when one shows, so the video does not pay a second time when it runs out.
    if (auto* platform = desktop::DesktopPlatform::installed(); platform && platform->ads().finishRewardedVideo()) return;
    postRewardedVideoComplete();
}

bool waitForScores() {
    auto* platform = desktop::DesktopPlatform::installed();
    return !platform || !platform->scores() || platform->scores()->waitUntilIdle(kScoresSyncLimit);
}

}  // namespace app
