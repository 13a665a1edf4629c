// The page's program: the desktop program's start-up, stepped by the browser's frame callback
// instead of a loop of its own, and the scripted driver run on request from the page's script.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/ProgramRunner.h"
#include "app/ScriptDriver.h"
#include "app/desktop/AnalyticsLog.h"
#include "app/web/DriverInput.h"
#include "app/web/PageBridge.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Texture.h"
#include "engine/Window.h"
#include "game/platform/AppDelegate.h"

namespace {

std::unique_ptr<app::SteppedGame> g_game;
double g_lastFrameMs = 0;

// The cost of the last frames' callbacks, and whether each drew, for the page's measurements.
constexpr int kFrameRecords = 1024;
struct FrameRecord {
    double startMs = 0;
    double costMs = 0;
    bool presented = false;
    int drawCalls = 0;
};
FrameRecord g_frames[kFrameRecords];
int g_framesRecorded = 0;

// The longest step one frame takes: a tab that was asleep must not fast-forward the game.
constexpr double kMaxFrameSeconds = 0.25;
// The game moves in whole frames of 1/60 s, as in the window and headless, so a game's record
// means the same everywhere; a callback runs as many as the time that passed owes (a 120 Hz
// display every other one), so a slow device keeps up with the clock as it did with one long step.
constexpr double kStepSeconds = 1.0 / 60;
constexpr int kMaxStepsPerCallback = static_cast<int>(kMaxFrameSeconds / kStepSeconds);
// A callback a little early still runs its frame; the difference is carried.
constexpr double kEarlySlack = 0.002;
double g_owedSeconds = 0;

uint64_t presentedFrames() {
    engine::Director* director = engine::Director::getInstanceIfExists();
    return director ? director->getPresentedFrames() : 0;
}

int lastDrawCalls() {
    engine::Director* director = engine::Director::getInstanceIfExists();
    return director ? int(engine::Window::lastDrawCalls(director->getRenderBackend())) : 0;
}

void frame() {
    const double now = emscripten_get_now();
    double dt = g_lastFrameMs > 0 ? (now - g_lastFrameMs) / 1000.0 : 1.0 / 60;
    g_lastFrameMs = now;
    if (dt > kMaxFrameSeconds) dt = kMaxFrameSeconds;
    const uint64_t presentedBefore = presentedFrames();
    g_owedSeconds += dt;
    int steps = 0;
    while (steps < kMaxStepsPerCallback && g_owedSeconds >= kStepSeconds - kEarlySlack) {
        ++steps;
        g_owedSeconds -= kStepSeconds;
    }
    if (g_owedSeconds > kStepSeconds) g_owedSeconds = kStepSeconds;
    bool goesOn = g_game != nullptr;
    engine::Director* director = engine::Director::getInstanceIfExists();
    const bool draws = director && director->isRasterizingEveryFrame();
    for (int i = 0; goesOn && i < steps; ++i) {
        if (director) director->setRasterizeEveryFrame(draws && i == steps - 1);
        goesOn = g_game->stepFrame(static_cast<float>(kStepSeconds));
    }
    if (director && engine::Director::getInstanceIfExists() == director) director->setRasterizeEveryFrame(draws);
    const bool presented = presentedFrames() != presentedBefore;
    g_frames[g_framesRecorded++ % kFrameRecords] = {now, emscripten_get_now() - now, presented,
                                                    presented ? lastDrawCalls() : 0};
    if (goesOn) return;
    emscripten_cancel_main_loop();
    // The game ended itself (the exit request): the store is committed by now.
    g_game.reset();
    web::notifyGameEnded();
}

// Parses as the desktop's main() does; answers the exit code when it must stop here.
std::optional<app::RunConfig> configFor(const std::vector<std::string>& args, int* exitCode) {
    app::OptionsResult parsed = app::parseOptions(args);
    if (!parsed.options) {
        std::cerr << "tallowbrine: " << parsed.error << "\n";
        *exitCode = 2;
        return std::nullopt;
    }
    if (parsed.options->showHelp) {
        std::cout << app::usageText();
        *exitCode = 0;
        return std::nullopt;
    }
    app::RunConfig config;
    config.options = *parsed.options;
    config.makeApplication = createGameApplication;
    config.executablePath = "/tallowbrine";
    config.openUrl = web::openInNewTab;
    config.resizableWindow = false;
    config.textFields = web::pageTextFields();
    return config;
}

// No threads in the page, its data folder is copied to IndexedDB after each commit, and its
// analytics lines show on the console as well.
void prepareForThePage() {
    engine::TextureCache::setLoaderThreadEnabled(false);
    engine::KeyValueStore::setCommitListener(web::requestStorageSync);
    app::desktop::AnalyticsLog::setLineListener(web::showAnalyticsLine);
}

// False, with the line that says why, when the script would write outside the run's folder. A
// script that cannot be read or parsed is left to the program, which reports it as natively.
bool scriptStaysInRunFolder(const std::string& path) {
    const auto text = app::readScriptFile(path, nullptr);
    if (!text) return true;
    const app::ParsedScript parsed = app::parseScript(*text);
    if (parsed.error) return true;
    const auto outside = web::fileOutsideRunFolder(parsed.commands);
    if (outside) std::cerr << outside->toString() << "\n";
    return !outside;
}

}  // namespace

extern "C" {

/// Runs the program once to its end (the driver's runs); its arguments are a JSON array of texts.
EMSCRIPTEN_KEEPALIVE int tallowbrine_run_program(const char* argumentsJson) {
    prepareForThePage();
    // The driver's error lines are the native program's stderr, collected for its caller.
    engine::setLogSink(nullptr);
    int code = 0;
    const auto args = web::argumentsFromJson(argumentsJson);
    std::optional<app::RunConfig> config;
    if (!args) {
        std::cerr << "tallowbrine: the page's arguments are not a list of texts\n";
        code = app::kExitBadInput;
    } else {
        config = configFor(*args, &code);
    }
    if (config && !scriptStaysInRunFolder(config->options.scriptFile)) {
        code = app::kExitBadInput;
    } else if (config) {
        code = app::runProgram(*config, std::cerr);
    }
    std::cerr.flush();
    std::cout.flush();
    return code;
}

/// The running game as the driver's `dump` and `store` write it, for tests of the real page.
/// The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* tallowbrine_inspect(int what) {
    static std::string text;
    text = !g_game ? "null" : what == 0 ? app::dumpDirectorJson() : app::storeJson();
    return text.c_str();
}

/// Frames recorded so far, and of recorded frame i: its start (ms since page start, field 0), its
/// cost (ms, field 1), whether it drew and showed a picture (field 2) and its draw calls (field 3).
EMSCRIPTEN_KEEPALIVE int tallowbrine_frames_recorded() { return g_framesRecorded; }
EMSCRIPTEN_KEEPALIVE double tallowbrine_frame_record(int i, int field) {
    if (i < 0 || i >= g_framesRecorded || i < g_framesRecorded - kFrameRecords) return -1;
    const FrameRecord& r = g_frames[i % kFrameRecords];
    switch (field) {
        case 0: return r.startMs;
        case 1: return r.costMs;
        case 2: return r.presented ? 1 : 0;
        default: return r.drawCalls;
    }
}

/// What draws the running game: "gles2" (WebGL), "sdl" (SDL's renderer) or "none".
EMSCRIPTEN_KEEPALIVE const char* tallowbrine_renderer() {
    engine::Director* director = g_game ? engine::Director::getInstanceIfExists() : nullptr;
    return engine::Window::backendName(director ? director->getRenderBackend() : nullptr);
}

EMSCRIPTEN_KEEPALIVE void tallowbrine_back() { web::queueBackKey(); }

/// The page's input over the canvas changed the text field (overlays.js).
EMSCRIPTEN_KEEPALIVE void tallowbrine_text_edit(int edit, const char* text) { web::queueTextEdit(edit, text ? text : ""); }


EMSCRIPTEN_KEEPALIVE void tallowbrine_background() {
    if (g_game) g_game->enterBackground();
}

EMSCRIPTEN_KEEPALIVE void tallowbrine_foreground() {
    // The time spent hidden is not a frame of the game.
    g_lastFrameMs = 0;
    if (g_game) g_game->enterForeground();
}

}  // extern "C"

/// The page calls main with the game's arguments once the data folder is loaded.
int main(int argc, char** argv) {
    prepareForThePage();
    engine::setLogSink(web::logToConsole);
    const std::vector<std::string> args(argv + 1, argv + argc);
    int code = 0;
    auto config = configFor(args, &code);
    if (!config) return code;
    g_game = app::startSteppedGame(*config, std::cerr, &code);
    if (!g_game) return code;
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
