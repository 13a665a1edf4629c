#pragma once
// What showLeaderboard shows on the desktop: a dimmed screen with a panel of each mode's best
// score. A click anywhere or the back key closes it.
#include "app/desktop/Leaderboard.h"
#include "app/desktop/OverlayCard.h"

namespace app::desktop {

inline constexpr const char* kLeaderboardPanelName = "leaderboard_panel";

/// Builds and opens the panel; null when it cannot be made.
OverlayCard* openLeaderboardPanel(Leaderboard& leaderboard);

/// A row's score text: the best score, or "No score yet".
std::string leaderboardScoreText(const std::optional<int>& best);

}  // namespace app::desktop
