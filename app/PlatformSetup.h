#pragma once
// The seam where the desktop platform side (app/desktop) plugs into start-up.
#include "app/Options.h"

namespace app {

/// Installs the desktop platform side: every helper-class method the game calls has a handler
/// (analytics file, leaderboard, advert stand-ins, the browser). Headless it never starts a
/// program; --no-ads turns the adverts off.
void installDesktopPlatform(const Options& options);

/// The script's `video-complete`: a rewarded video on screen ends as if watched to the end;
/// without one, the game's reward is handed to the main thread as the platform would.
void reportVideoComplete();

}  // namespace app
