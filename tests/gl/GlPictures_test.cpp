// The game drawn in a window by the OpenGL ES 2 backend against the same script drawn headless
// by SDL's software renderer: home, a board, a four-line clear at its height, a popup over the
// board. Both runs share the seed, so they show the same scene frame for frame.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PixelCompare.h"
#include "engine/Renderer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The centre takes the piece of slot 0 and clears the middle row, the middle column and both
// diagonals at once.
constexpr const char* kFourLineBoard =
    R"({\"cells\":[[{\"a\":3,\"c\":0}],[{\"a\":0,\"c\":1}],[{\"a\":1,\"c\":3}],[{\"a\":2,\"c\":2}],)"
    R"([{\"a\":3,\"c\":0}],[{\"a\":2,\"c\":2}],[{\"a\":1,\"c\":3}],[{\"a\":0,\"c\":1}],[{\"a\":3,\"c\":0}]],)"
    R"(\"options\":[[{\"a\":0,\"c\":1},{\"a\":1,\"c\":3},{\"a\":2,\"c\":2}],[{\"a\":0,\"c\":4}]]})";

const char* const kScenes[] = {"home", "board", "clear", "popup"};

std::string scriptFor(const fs::path& out) {
    const std::string o = out.string() + "/";
    return "set tutorial_completed true\n"
           "set endless_progress \"" + std::string(kFourLineBoard) + "\"\n"
           "wait 2\ncapture " + o + "home.png\n"
           "press infinite\nwait 1.5\ncapture " + o + "board.png\n"
           // Slot 0's piece rides above the finger; released here its centre lands on cell 4.
           "drag 290 267.5 400 604.3 0.4\nwait 0.25\ncapture " + o + "clear.png\n"
           "wait 2\npress coins\nwait 1\ncapture " + o + "popup.png\n";
}

struct GameRun {
    int code = -1;
    std::string err;
};

GameRun runGame(const fs::path& dir, const std::string& name, bool headless) {
    const fs::path out = dir / name;
    fs::create_directories(out);
    const fs::path script = dir / (name + ".txt");
    std::ofstream(script) << scriptFor(out);
    std::vector<std::string> args = {TALLOWBRINE_BINARY, "--size", "720x1280", "--seed", "5", "--mute", "--no-ads",
                                     "--assets", TALLOWBRINE_ASSETS_DIR, "--data-dir", (dir / (name + "-data")).string(),
                                     "--script", script.string()};
    if (headless) args.insert(args.begin() + 1, "--headless");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("SDL_VIDEODRIVER=", 0) != 0 && entry.rfind("TALLOWBRINE_RENDERER=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("TALLOWBRINE_RENDERER=gles");
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const fs::path errFile = dir / (name + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    GameRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(errFile);
    run.err.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

TEST(GlPictures, TheGameLooksTheSameDrawnWithGlesAsWithTheSoftwareRenderer) {
    std::string why;
    if (!gltest::glesAvailable(&why)) GTEST_SKIP() << "no OpenGL ES 2 context here, GL pictures not compared: " << why;
    char pattern[] = "/tmp/tallowbrine-gl-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;

    const GameRun gl = runGame(dir, "gl", false);
    ASSERT_EQ(gl.code, 0) << gl.err;
    ASSERT_NE(gl.err.find("drawing with OpenGL ES 2"), std::string::npos) << gl.err;
    const GameRun software = runGame(dir, "software", true);
    ASSERT_EQ(software.code, 0) << software.err;

    // Edges and the soft rims of sprites fall a little differently; no whole shape may move.
    constexpr int kLimit = 24;
    for (const char* scene : kScenes) {
        SCOPED_TRACE(scene);
        engine::Image a, b;
        ASSERT_TRUE(engine::decodeImageFile((dir / "gl" / (std::string(scene) + ".png")).string(), a));
        ASSERT_TRUE(engine::decodeImageFile((dir / "software" / (std::string(scene) + ".png")).string(), b));
        const gltest::PixelDifference d = gltest::comparePixels(a, b, kLimit);
        std::cout << scene << ": " << gltest::describe(d, kLimit) << "\n";
        EXPECT_TRUE(d.sameSize);
        EXPECT_LT(d.mean, 1.0) << gltest::describe(d, kLimit);
        EXPECT_LT(d.shareOverLimit, 0.005) << gltest::describe(d, kLimit);
    }
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(dir, ignored);
}

}  // namespace
