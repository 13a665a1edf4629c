#pragma once
// The seam where the desktop platform side (app/desktop) plugs into start-up.
#include <chrono>
#include <functional>
#include <string>

#include "app/Options.h"

namespace app {

/// Installs the desktop platform side: every helper-class method the game calls has a handler
/// (analytics file, leaderboard, advert stand-ins, the browser). Headless it never starts a
/// program; --no-ads turns the adverts off.
/// `openUrl`, when given, opens the addresses the desktop would hand to xdg-open (already checked).
void installDesktopPlatform(const Options& options, std::function<void(const std::string&)> openUrl = {});

/// The script's `video-complete`: a rewarded video on screen ends as if watched to the end;
/// without one, the game's reward is handed to the main thread as the platform would.
void reportVideoComplete();

/// How long the script's `scores-sync` waits, in wall-clock time.
inline constexpr std::chrono::seconds kScoresSyncLimit{15};

/// The script's `scores-sync`: pumps the scores client's results until it has nothing in flight;
/// false when kScoresSyncLimit ran out first. True at once without a scores service.
bool waitForScores();

}  // namespace app
