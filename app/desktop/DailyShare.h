#pragma once
// The line a player shares after today's game, and the desktop's way of sharing it: the clipboard.
#include <cstdint>
#include <string>

namespace app::desktop {

/// "37th": English ordinals, 11th to 13th included.
std::string ordinalText(int64_t n);
/// "Tallowbrine, 2 January: 1240 points, 37th of 812" for the UTC day holding `dayMs`.
std::string dailyShareText(int64_t dayMs, int score, int64_t rank, int64_t entries);
/// Puts `text` on the clipboard, with a log line saying it; false (logged) where there is none.
bool copyToClipboard(const std::string& text);

}  // namespace app::desktop
