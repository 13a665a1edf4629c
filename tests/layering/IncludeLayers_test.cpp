// The layers hold by the build where include roots can hold them; these tests catch the rest:
// SDL's headers sit in the system's include folder, and a relative path always resolves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "IncludeRules.h"

namespace {
namespace fs = std::filesystem;
using layering::LayerRule;

// The game sees the engine's public headers and itself.
LayerRule gameRule() {
    return {"game", {"game"}, {}, {"engine/src", "app", "tools", "tests", "bench", "fuzz"}, {"", "engine/include"}};
}

// The plain model, which the scores service links alone: the board's values and rules, never the
// nodes, scenes, progress or screens of the game. (The build keeps it to engine_base: it links
// nothing else.)
LayerRule modelRule() {
    return {"model",
            {"game/model"},
            {},
            {"game/play", "game/progress", "game/ui", "game/screens", "game/platform", "engine/src", "app", "tools",
             "tests", "bench", "fuzz"},
            {"", "engine/include"}};
}

// The engine's core; its SDL and JNI backends are the places SDL and jni.h belong.
LayerRule engineCoreRule() {
    return {"engine core",
            {"engine/include", "engine/src"},
            {"engine/src/sdl", "engine/src/jni"},
            {"game", "app", "tools", "tests", "bench", "fuzz"},
            {"", "engine/include", "engine/src"}};
}

// The backends may use SDL, but they are the engine too: never the game or the shells.
LayerRule engineBackendRule() {
    return {"engine backends",
            {"engine/src/sdl", "engine/src/jni", "engine/src/gl"},
            {},
            {"game", "app", "tools", "tests", "bench", "fuzz"},
            {"", "engine/include", "engine/src"},
            true};
}

// The scores service runs the plain model alone: no scene, popup, widget, shell or SDL.
LayerRule serverRule() {
    return {"server",
            {"server"},
            {},
            {"engine/src", "game/play", "game/screens", "game/ui", "game/progress", "game/platform", "app", "tools",
             "tests", "bench", "fuzz"},
            {"", "engine/include"}};
}

std::string report(const std::vector<layering::Violation>& violations) {
    std::string text;
    for (const auto& v : violations) text += layering::describe(v) + "\n";
    return text;
}

TEST(IncludeLayers, TheRepositoryKeepsItsLayers) {
    const fs::path repository = TALLOWBRINE_SOURCE_DIR;
    for (const LayerRule& rule : {gameRule(), modelRule(), engineCoreRule(), engineBackendRule(), serverRule()}) {
        SCOPED_TRACE(rule.name);
        // A rule that reads nothing would pass whatever the code does.
        EXPECT_GT(layering::countScannedFiles(repository, rule), 10u);
        const auto violations = layering::checkLayer(repository, rule);
        EXPECT_TRUE(violations.empty()) << report(violations);
    }
}

// A small repository with one private engine header, one app header and one public header.
class IncludeRulesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("include-rules-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const char* file : {"engine/src/Private.h", "engine/src/sdl/Backend.h", "engine/include/engine/Public.h",
                                 "app/Shell.h", "game/ui/Widget.h"}) {
            fs::create_directories((root_ / file).parent_path());
            std::ofstream(root_ / file) << "#pragma once\n";
        }
    }
    void TearDown() override { fs::remove_all(root_); }

    // The violations of a game file holding that one line.
    std::vector<layering::Violation> checkGameLine(const std::string& line) {
        fs::create_directories(root_ / "game/play");
        std::ofstream(root_ / "game/play/Probe.cpp") << line << "\n";
        return layering::checkLayer(root_, gameRule());
    }

    fs::path root_;
};

TEST_F(IncludeRulesFixture, FlagsEveryWayOutOfTheGameLayer) {
    struct Case {
        const char* line;
        bool flagged;
    };
    const Case cases[] = {
        {"#include \"engine/Public.h\"", false},
        {"#include \"game/ui/Widget.h\"", false},
        {"#include \"../ui/Widget.h\"", false},
        {"#include <vector>", false},
        {"#include <rapidjson/document.h>", false},
        {"#include <SDL.h>", true},
        {"#include <SDL2/SDL.h>", true},
        {"#include \"SDL_mixer.h\"", true},
        {"  #  include <SDL2/SDL_image.h>", true},
        {"#include \"engine/src/Private.h\"", true},
        {"#include \"../../engine/src/Private.h\"", true},
        {"#include \"../../engine/src/sdl/Backend.h\"", true},
        {"#include \"../../engine/include/../src/Private.h\"", true},
        {"#include \"Private.h\"", true},
        {"#include <sdl/Backend.h>", true},
        {"#include \"app/Shell.h\"", true},
        {"#include \"../../app/Shell.h\"", true},
        {"#include \"Shell.h\"", true},
        {"#include_next <Private.h>", true},
        {"#include HEADER_NAME", true},
    };
    for (const Case& c : cases) {
        const auto violations = checkGameLine(c.line);
        EXPECT_EQ(!violations.empty(), c.flagged) << c.line << "\n" << report(violations);
    }
}

TEST_F(IncludeRulesFixture, TheEngineCoreMayNotReachTheGameButItsBackendsMayUseSdl) {
    fs::create_directories(root_ / "engine/src/sdl");
    std::ofstream(root_ / "engine/src/Core.cpp") << "#include \"Private.h\"\n#include \"../../game/ui/Widget.h\"\n";
    std::ofstream(root_ / "engine/src/sdl/Backend.cpp") << "#include <SDL.h>\n";
    std::ofstream(root_ / "engine/include/engine/Leaky.h") << "#include <SDL2/SDL_render.h>\n";
    const auto violations = layering::checkLayer(root_, engineCoreRule());
    ASSERT_EQ(violations.size(), 2u) << report(violations);
    EXPECT_EQ(violations[0].file, "engine/include/engine/Leaky.h");
    EXPECT_EQ(violations[1].file, "engine/src/Core.cpp");
    EXPECT_EQ(violations[1].line, 2);

    std::ofstream(root_ / "engine/src/sdl/Backend.cpp") << "#include <SDL.h>\n#include \"../../../app/Shell.h\"\n";
    const auto backend = layering::checkLayer(root_, engineBackendRule());
    ASSERT_EQ(backend.size(), 1u) << report(backend);
    EXPECT_EQ(backend[0].line, 2);
}

}  // namespace
