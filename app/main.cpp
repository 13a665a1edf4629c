#include <iostream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/ProgramRunner.h"
#include "game/platform/AppDelegate.h"

int main(int argc, char** argv) {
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
    app::RunConfig config;
    config.options = *parsed.options;
    config.makeApplication = createGameApplication;
    return app::runProgram(config, std::cerr);
}
