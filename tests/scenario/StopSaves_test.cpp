// An endless board played since the last leave is saved however the program is stopped from
// outside: a hang-up (terminal closed, logout), an interrupt, a terminate, headless or in a
// window, and the X server going away under the window. A signal still ends the program as that
// signal does; a lost display ends it with the failure code.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <rapidjson/document.h>

#include "support/ProgramChild.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

enum class Stop { Signal, DisplayLoss };

struct Case {
    const char* name;
    Stop stop;
    int signal;            // for Stop::Signal
    bool window;
    const char* renderer;  // in a window
};

const Case kCases[] = {
    {"SIGTERM_headless", Stop::Signal, SIGTERM, false, ""},
    {"SIGINT_headless", Stop::Signal, SIGINT, false, ""},
    {"SIGHUP_headless", Stop::Signal, SIGHUP, false, ""},
    {"SIGHUP_window", Stop::Signal, SIGHUP, true, "gles"},
    {"SIGTERM_window", Stop::Signal, SIGTERM, true, "sdl"},
    {"display_lost_gles", Stop::DisplayLoss, 0, true, "gles"},
    {"display_lost_sdl", Stop::DisplayLoss, 0, true, "sdl"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// An X server of the test's own, so it can be taken away; it names its display on a pipe.
class OwnXServer {
public:
    bool start() {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "640x1200x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string number;
        char c;
        while (spawned && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!spawned || number.empty()) return false;
        display_ = ":" + number;
        return true;
    }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    ~OwnXServer() { kill(); }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class StopSaves : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tallowbrine-stopsaves-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // The board's centre cell as stored after the run: filled once the placement was saved.
    std::optional<bool> centreCellStored() const {
        std::ofstream(dir_ / "check.txt") << "store " << (dir_ / "store.json").string() << "\n";
        programchild::Launch check;
        check.cwd = dir_;
        check.args = {"--headless", "--data-dir", (dir_ / "data").string(), "--script", (dir_ / "check.txt").string()};
        if (programchild::run(check).code != 0) return std::nullopt;
        rapidjson::Document store;
        store.Parse(programchild::slurp(dir_ / "store.json").c_str());
        if (!store.IsObject() || !store.HasMember("endless_progress")) return false;
        rapidjson::Document board;
        board.Parse(store["endless_progress"].GetString());
        if (!board.IsObject() || !board.HasMember("cells") || board["cells"].Size() != 9) return std::nullopt;
        return board["cells"][4].IsArray() && !board["cells"][4].Empty();
    }

    fs::path dir_;
};

TEST_P(StopSaves, TheBoardPlayedIsSavedBeforeTheProgramEnds) {
    const Case& c = GetParam();
    OwnXServer x;
    if (c.window && !x.start()) GTEST_SKIP() << "no Xvfb to run a window on";

    // An endless game, one piece placed on the centre, then a long wait to be stopped in.
    const fs::path placed = dir_ / "placed.json";
    std::ofstream(dir_ / "play.txt") << "set tutorial_completed true\nwait 2\npress infinite\nwait 1.5\n"
                                        "drag 290 267.5 400 604.3 0.4\nwait 0.5\ndump " << placed.string() << "\n"
                                        "wait 600\n";
    programchild::Launch play;
    play.cwd = dir_;
    play.args = {"--seed", "3", "--mute", "--size", "180x320", "--data-dir", (dir_ / "data").string(), "--script",
                 (dir_ / "play.txt").string()};
    if (c.window) {
        play.env = {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", x.display()}, {"WAYLAND_DISPLAY", ""},
                    {"TALLOWBRINE_RENDERER", c.renderer}};
    } else {
        play.args.insert(play.args.begin(), "--headless");
    }
    const fs::path errFile = dir_ / "play.err";
    const pid_t pid = programchild::start(play, errFile);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 600 && !fs::exists(placed); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!fs::exists(placed)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        FAIL() << "the piece was never placed: " << programchild::slurp(errFile);
    }

    if (c.stop == Stop::Signal)
        ::kill(pid, c.signal);
    else
        x.kill();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string err = programchild::slurp(errFile);
    if (c.stop == Stop::Signal) {
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status) << ": " << err;
        EXPECT_EQ(WTERMSIG(status), c.signal) << "it ends as the signal ends a program";
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), 3) << err;
        EXPECT_NE(err.find("[window] the display went away; the game is saved and the program ends"), std::string::npos)
            << err;
    }
    EXPECT_EQ(centreCellStored(), std::optional<bool>(true)) << err;
}

INSTANTIATE_TEST_SUITE_P(EveryWay, StopSaves, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
