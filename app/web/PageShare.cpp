// The page's way of sharing the day's line: the browser's share sheet, or its clipboard where
// there is no sheet for it (page.js, Module.tallowbrinePage.share). The answer comes from the
// browser's event loop, which is the page's main thread.
#include <emscripten.h>

#include <map>
#include <string>

#include "app/desktop/DailyShare.h"
#include "engine/Log.h"

// How it went: 0 shared, 1 copied, 2 cancelled, 3 failed (the order of ShareOutcome).
EM_JS(void, tallowbrine_js_share, (int id, const char* text), {
    const line = UTF8ToString(text);
    const done = (outcome) => _tallowbrine_share_done(id, outcome);
    const page = Module.tallowbrinePage;
    if (!page || !page.share) {
        setTimeout(() => done(3), 0);
        return;
    }
    const outcomes = {shared: 0, copied: 1, cancelled: 2};
    page.share(line).then((how) => done(how in outcomes ? outcomes[how] : 3), () => done(3));
});

// The page's own button over the canvas's: id 0 answers the button's offer.
EM_JS(void, tallowbrine_js_offer_share, (float x, float y, float w, float h, const char* text), {
    if (Module.tallowbrinePage && Module.tallowbrinePage.shareButton)
        Module.tallowbrinePage.shareButton.offer(x, y, w, h, UTF8ToString(text));
});

EM_JS(void, tallowbrine_js_withdraw_share, (), {
    if (Module.tallowbrinePage && Module.tallowbrinePage.shareButton) Module.tallowbrinePage.shareButton.withdraw();
});

namespace app::desktop {
namespace {

std::map<int, std::function<void(ShareOutcome)>>& waiting() {
    static std::map<int, std::function<void(ShareOutcome)>> shares;
    return shares;
}
int g_nextShare = 1;
// The latest offer's answer; an offer replaces the one before, as the panel draws one button.
std::function<void(ShareOutcome)> g_offered;

}  // namespace

void shareLine(const std::string& text, std::function<void(ShareOutcome)> done) {
    const int id = g_nextShare++;
    waiting()[id] = std::move(done);
    engine::logInfo("share", "sharing: " + text);
    tallowbrine_js_share(id, text.c_str());
}

void offerShareButton(engine::Rect at, const std::string& text, std::function<void(ShareOutcome)> done) {
    g_offered = std::move(done);
    tallowbrine_js_offer_share(at.getMinX(), at.getMinY(), at.size.width, at.size.height, text.c_str());
}

void withdrawShareButton() { tallowbrine_js_withdraw_share(); }

}  // namespace app::desktop

extern "C" EMSCRIPTEN_KEEPALIVE void tallowbrine_share_done(int id, int outcome) {
    using app::desktop::ShareOutcome;
    std::function<void(ShareOutcome)> done;
    if (id == 0) {
        // The page's button shared it; the latest offer hears how.
        done = app::desktop::g_offered;
    } else {
        auto& shares = app::desktop::waiting();
        const auto it = shares.find(id);
        if (it == shares.end()) return;
        done = std::move(it->second);
        shares.erase(it);
    }
    const ShareOutcome how = outcome >= 0 && outcome <= 3 ? static_cast<ShareOutcome>(outcome) : ShareOutcome::Failed;
    engine::logInfo("share", "the page answered: " + app::desktop::shareOutcomeText(how));
    if (done) done(how);
}
