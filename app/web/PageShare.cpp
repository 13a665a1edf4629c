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

namespace app::desktop {
namespace {

std::map<int, std::function<void(ShareOutcome)>>& waiting() {
    static std::map<int, std::function<void(ShareOutcome)>> shares;
    return shares;
}
int g_nextShare = 1;

}  // namespace

void shareLine(const std::string& text, std::function<void(ShareOutcome)> done) {
    const int id = g_nextShare++;
    waiting()[id] = std::move(done);
    engine::logInfo("share", "sharing: " + text);
    tallowbrine_js_share(id, text.c_str());
}

}  // namespace app::desktop

extern "C" EMSCRIPTEN_KEEPALIVE void tallowbrine_share_done(int id, int outcome) {
    using app::desktop::ShareOutcome;
    auto& shares = app::desktop::waiting();
    const auto it = shares.find(id);
    if (it == shares.end()) return;
    auto done = std::move(it->second);
    shares.erase(it);
    const ShareOutcome how = outcome >= 0 && outcome <= 3 ? static_cast<ShareOutcome>(outcome) : ShareOutcome::Failed;
    engine::logInfo("share", "the page answered: " + app::desktop::shareOutcomeText(how));
    if (done) done(how);
}
