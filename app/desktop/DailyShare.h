#pragma once
// The line a player shares after today's game, and this build's way of sharing it: the desktop's
// clipboard, or in the page the browser's share sheet with its clipboard behind it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Types.h"

namespace app::desktop {

/// "37th": English ordinals, 11th to 13th included.
std::string ordinalText(int64_t n);
/// "Tallowbrine, 2 January: 1240 points, 37th of 812" for the UTC day holding `dayMs`.
std::string dailyShareText(int64_t dayMs, int score, int64_t rank, int64_t entries);

enum class ShareOutcome {
    Shared,     // the share sheet took it
    Copied,     // it is on the clipboard
    Cancelled,  // the player closed the share sheet: nothing went anywhere, by choice
    Failed,     // neither the sheet nor the clipboard took it
};
/// What the Share button says after an outcome: "Shared", "Copied", "Not shared", "Not copied".
std::string shareOutcomeText(ShareOutcome outcome);

/// Shares `text` and says how it went, once, on the main thread and never before this returns:
/// on the desktop from the next frame, in the page from the browser's event loop (the sheet
/// waits for the player).
void shareLine(const std::string& text, std::function<void(ShareOutcome)> done);

/// Where the Share button is drawn (a fraction of the frame, 0..1 from the top left) and what it
/// shares. Some browsers (WebKit's) share or copy only inside the tap's own event, which the game
/// hears a frame later; so the page lays a button of its own there that shares as it is tapped,
/// and `done` hears how it went. The desktop needs none: its taps reach the panel.
void offerShareButton(engine::Rect frameFraction, const std::string& text, std::function<void(ShareOutcome)> done);
/// The Share button is no longer drawn (the panel changed or closed).
void withdrawShareButton();

}  // namespace app::desktop
