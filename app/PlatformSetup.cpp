#include "app/PlatformSetup.h"

#include <memory>

#include "app/desktop/DesktopPlatform.h"
#include "engine/Platform.h"
#include "game/platform/JniCallbacks.h"

namespace app {

void installDesktopPlatform(const Options& options) {
    desktop::DesktopSettings settings;
    settings.headless = options.headless;
    settings.noAds = options.noAds;
    engine::Platform::setBackend(std::make_unique<desktop::DesktopPlatform>(std::move(settings)));
}

void reportVideoComplete() {
    // Through the card when one shows, so the video does not pay a second time when it runs out.
    if (auto* platform = desktop::DesktopPlatform::installed(); platform && platform->ads().finishRewardedVideo()) return;
    Java_games_corvalune_tallowbrine_JNIHelper_handleRewardedVideoComplete(nullptr, nullptr);
}

}  // namespace app
