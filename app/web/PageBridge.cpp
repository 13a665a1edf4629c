#include "app/web/PageBridge.h"

#include <emscripten.h>

#include "engine/Director.h"

// The page's script sets these up before main runs; a missing one is skipped, never a throw.
EM_JS(void, tallowbrine_js_request_sync, (), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.requestSync();
});

EM_JS(void, tallowbrine_js_open_url, (const char* url), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.openUrl(UTF8ToString(url));
});

EM_JS(void, tallowbrine_js_analytics_line, (const char* line), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.analyticsLine(UTF8ToString(line));
});

EM_JS(void, tallowbrine_js_game_ended, (), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.gameEnded();
});

namespace web {

void requestStorageSync() { tallowbrine_js_request_sync(); }

void openInNewTab(const std::string& url) { tallowbrine_js_open_url(url.c_str()); }

void showAnalyticsLine(const std::string& line) { tallowbrine_js_analytics_line(line.c_str()); }

void notifyGameEnded() { tallowbrine_js_game_ended(); }

void queueBackKey() {
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->queueKeyReleased(engine::KeyCode::Back);
}

}  // namespace web
