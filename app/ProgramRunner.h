#pragma once
// Start-up, the run loop (windowed or scripted headless) and tear-down of the desktop program.
// The application comes from a factory so tests can run small scenes through the same path.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/Options.h"
#include "engine/Application.h"

namespace app {

using ApplicationFactory = std::function<std::unique_ptr<engine::Application>()>;

struct RunConfig {
    Options options;
    ApplicationFactory makeApplication;
    /// `video-complete`; empty: reportVideoComplete (a video on screen ends, else the reward callback).
    std::function<void()> videoComplete;
    /// For the default assets folder; empty: /proc/self/exe.
    std::string executablePath;
};

/// Runs the program to its end and answers the exit code (0, 2 or 3); messages go to `err`.
/// Leaves the engine's singletons torn down, so it can run again in the same process.
int runProgram(const RunConfig& config, std::ostream& err);

/// The path of the running executable, or "" when it cannot be found.
std::string currentExecutablePath();

}  // namespace app
