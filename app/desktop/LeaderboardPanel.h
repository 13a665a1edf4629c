#pragma once
// What showLeaderboard shows on the desktop: a dimmed screen with a panel of each mode's best
// score. A click anywhere or the back key closes it.
#include "app/desktop/Leaderboard.h"
#include "app/desktop/OverlayCard.h"
#include "app/desktop/ScoresClient.h"

namespace app::desktop {

inline constexpr const char* kLeaderboardPanelName = "leaderboard_panel";

/// Builds and opens the panel; null when it cannot be made. With a scores client it shows the
/// shared boards (a switch between the modes and between all time, this week and today; the
/// top 10, the player's own rank among the entries around it, the local best), and the local
/// list while the service cannot be reached; without one each mode's local best.
OverlayCard* openLeaderboardPanel(Leaderboard& leaderboard, ScoresClient* scores = nullptr);

/// A board line as the panel shows it: "12. Player 34 · 1 hint · 1240".
std::string boardEntryText(const ScoresClient::BoardEntry& entry);

/// A row's score text: the best score, or "No score yet".
std::string leaderboardScoreText(const std::optional<int>& best);

}  // namespace app::desktop
