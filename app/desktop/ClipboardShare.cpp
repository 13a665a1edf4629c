// The desktop's way of sharing the day's line: SDL's clipboard. The page has its own
// (app/web/PageShare.cpp).
#ifndef __EMSCRIPTEN__
#include <SDL.h>

#include "app/desktop/DailyShare.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace app::desktop {
namespace {

bool copyToClipboard(const std::string& text) {
    // A headless run has no video subsystem, so no clipboard; the line is still said.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_SetClipboardText(text.c_str()) != 0) {
        engine::logError("share", "no clipboard to copy to; the line: " + text);
        return false;
    }
    engine::logInfo("share", "copied to the clipboard: " + text);
    return true;
}

}  // namespace

void shareLine(const std::string& text, std::function<void(ShareOutcome)> done) {
    const ShareOutcome outcome = copyToClipboard(text) ? ShareOutcome::Copied : ShareOutcome::Failed;
    if (!done) return;
    // Answered from the next frame as the page's is from its event loop, never from inside the
    // caller's own tap.
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->performInMainThread([done = std::move(done), outcome] { done(outcome); });
}

void offerShareButton(engine::Rect, const std::string&, std::function<void(ShareOutcome)>) {}
void withdrawShareButton() {}

}  // namespace app::desktop
#endif
