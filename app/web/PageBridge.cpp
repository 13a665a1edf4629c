/*
 * Carries calls both ways between the C++ program and the page's script. Outgoing calls go through
 * EM_JS functions, which run synchronously and turn each C string into a JavaScript string before
 * handing it on, so a pointer from c_str() need only live for the call. Incoming text edits and
 * back keys go to the director's queues, and are dropped while no director exists.
 */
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

// Writes to the browser's console directly, so it works without the page object. Level 2 warns, 3
// and above are errors, and 1 or less is information; LogLevel's numbers must keep to these
// bounds.
EM_JS(void, tallowbrine_js_log, (int level, const char* line), {
    const text = UTF8ToString(line);
    if (level >= 3) console.error(text);
    else if (level === 2) console.warn(text);
    else console.info(text);
});

EM_JS(void, tallowbrine_js_game_ended, (), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.gameEnded();
});

EM_JS(void, tallowbrine_js_show_text_field, (float x, float y, float w, float h, const char* text, int max), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.textField.show(x, y, w, h, UTF8ToString(text), max);
});

EM_JS(void, tallowbrine_js_set_text_field, (const char* text), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.textField.setText(UTF8ToString(text));
});

EM_JS(void, tallowbrine_js_hide_text_field, (), {
    if (Module.tallowbrinePage) Module.tallowbrinePage.textField.hide();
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

engine::TextInput::Shell pageTextFields() {
    engine::TextInput::Shell shell;
    // These lambdas capture nothing, so the returned shell can outlive this call.
    shell.show = [](engine::Rect at, const std::string& text, size_t maxCharacters) {
        tallowbrine_js_show_text_field(at.getMinX(), at.getMinY(), at.size.width, at.size.height, text.c_str(),
                                       static_cast<int>(maxCharacters));
    };
    shell.setText = [](const std::string& text) { tallowbrine_js_set_text_field(text.c_str()); };
    shell.hide = [] { tallowbrine_js_hide_text_field(); };
    return shell;
}

void queueTextEdit(int edit, const std::string& text) {
    using Edit = engine::Director::TextEdit;
    engine::Director* director = engine::Director::getInstanceIfExists();
    // The number comes from the page, so its range is checked before the cast. Insert and Cancel
    // must stay the lowest and highest TextEdit values: one added after Cancel would be dropped
    // here.
    if (!director || edit < static_cast<int>(Edit::Insert) || edit > static_cast<int>(Edit::Cancel)) return;
    director->queueTextEdit(static_cast<Edit>(edit), text);
}

void queueBackKey() {
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->queueKeyReleased(engine::KeyCode::Back);
}

}  // namespace web
