/*
 * Carries calls between the program and the page's script. Each outgoing function wraps a
 * JavaScript body that forwards to the page's object, except logging, which writes straight to the
 * browser's console. The back key goes the other way, into the director's queue.
 */
#include "app/web/PageBridge.h"

#include <emscripten.h>

#include "engine/Director.h"

// The page's script sets these up before main runs; a missing one is skipped, never a throw.
EM_JS(void, tallowbrine_js_request_sync, (), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.requestSync();
});

// The pointer refers to the program's memory; UTF8ToString copies the text into a JavaScript
// string, so the C++ string need only last for the call.
EM_JS(void, tallowbrine_js_open_url, (const char* url), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.openUrl(UTF8ToString(url));
});

EM_JS(void, tallowbrine_js_analytics_line, (const char* line), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.analyticsLine(UTF8ToString(line));
});

// Levels 3 and up show as errors, 2 as a warning, anything lower as information.
EM_JS(void, tallowbrine_js_log, (int level, const char* line), {
    const text = UTF8ToString(line);
    if (level >= 3) console.error(text);
    else if (level === 2) console.warn(text);
    else console.info(text);
});

EM_JS(void, tallowbrine_js_game_ended, (), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.gameEnded();
});

namespace web {

void requestStorageSync() { tallowbrine_js_request_sync(); }

void openInNewTab(const std::string& url) { tallowbrine_js_open_url(url.c_str()); }

void showAnalyticsLine(const std::string& line) { tallowbrine_js_analytics_line(line.c_str()); }

void logToConsole(engine::LogLevel level, const std::string& module, const std::string& message) {
    const std::string line = "[" + module + "] " + message;
    tallowbrine_js_log(static_cast<int>(level), line.c_str());
}

void notifyGameEnded() { tallowbrine_js_game_ended(); }

void queueBackKey() {
    // With no director the key is dropped rather than creating one for it.
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->queueKeyReleased(engine::KeyCode::Back);
}

}  // namespace web
