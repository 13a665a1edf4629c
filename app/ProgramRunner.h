#pragma once
// Start-up, the run loop (windowed or scripted headless) and tear-down of the desktop program.
// The application comes from a factory so tests can run small scenes through the same path.
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/Options.h"
#include "engine/Application.h"
#include "engine/TextInput.h"

namespace app {

using ApplicationFactory = std::function<std::unique_ptr<engine::Application>()>;

struct RunConfig {
    Options options;
    ApplicationFactory makeApplication;
    /// `video-complete`; empty: reportVideoComplete (a video on screen ends, else the reward callback).
    std::function<void()> videoComplete;
    /// For the default assets folder; empty: /proc/self/exe.
    std::string executablePath;
    /// Opens a checked http(s) address; empty: the desktop's browser through xdg-open.
    std::function<void(const std::string&)> openUrl;
    /// False in the page, where the canvas keeps the frame's pixels and the page scales it.
    bool resizableWindow = true;
    /// Who shows a text field in a window (the page: an input over its canvas); none: SDL's
    /// text input.
    std::optional<engine::TextInput::Shell> textFields;
};

/// Runs the program to its end and answers the exit code (0, 2 or 3); messages go to `err`.
/// Leaves the engine's singletons torn down, so it can run again in the same process.
int runProgram(const RunConfig& config, std::ostream& err);

/// A windowed game whose frames another loop drives (the browser's frame callback).
class SteppedGame {
public:
    struct State;
    explicit SteppedGame(std::unique_ptr<State> state);
    ~SteppedGame();
    SteppedGame(const SteppedGame&) = delete;
    SteppedGame& operator=(const SteppedGame&) = delete;

    /// Input, then one frame of `dt` seconds; false once the game has ended.
    bool stepFrame(float dt);
    /// The application's background and foreground hooks, each once per change.
    void enterBackground();
    void enterForeground();

private:
    std::unique_ptr<State> state_;
};

/// Starts the program as runProgram does and returns once it has launched, without a loop of its
/// own. Null when start-up failed, with *exitCode set as runProgram would answer.
std::unique_ptr<SteppedGame> startSteppedGame(const RunConfig& config, std::ostream& err, int* exitCode);

/// The path of the running executable, or "" when it cannot be found.
std::string currentExecutablePath();

}  // namespace app
