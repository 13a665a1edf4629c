#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/ProgramRunner.h"
#include "app/ReplayCommand.h"
#include "app/StopSignals.h"
#include "game/platform/AppDelegate.h"

namespace {

int run(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    app::OptionsResult parsed = app::parseOptions(args);
    if (!parsed.options) {
        std::cerr << "tallowbrine: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options->showHelp) {
        std::cout << app::usageText();
        return 0;
    }
    if (parsed.options->showVersion) {
        std::cout << app::versionText();
        return 0;
    }
    // The plain model alone: nothing of the engine is started.
    if (!parsed.options->replayFile.empty()) return app::runReplay(parsed.options->replayFile, std::cout, std::cerr);
    app::RunConfig config;
    config.options = *parsed.options;
    config.makeApplication = createGameApplication;
    return app::runProgram(config, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever slipped past the limits ends in one line and a failure code, never an abort.
    try {
        const int code = run(argc, argv);
        // Stopped by a signal: saved as on a close, and now ended the way the signal ends a program.
        if (const int signal = app::StopSignals::caught()) app::dieOf(signal);
        return code;
    } catch (const std::bad_alloc&) {
        std::cerr << "tallowbrine: out of memory\n";
    } catch (const std::exception& e) {
        std::cerr << "tallowbrine: " << e.what() << "\n";
    }
    return 3;
}
