// Killing the program at any moment must leave the store as it stood at a flush: never torn,
// never behind what a finished flush reported.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <set>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "game/progress/SavedGame.h"

#include <rapidjson/document.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The child is this test program again, told by the environment to write instead of test; it
// starts before any test has run, so it carries no threads from earlier tests into its work.
constexpr const char* kChildVariable = "TALLOWBRINE_CRASH_CHILD";
constexpr int kReportFd = 3;

// ---- the writing child ---------------------------------------------------------------------

// Values that all move with the counter, several pages' worth, so a torn commit shows.
struct StepValues {
    int counter;
    int mirror() const { return counter * 7 + 3; }
    bool even() const { return counter % 2 == 0; }
    bool hasTransient() const { return counter % 3 != 0; }
    std::string text() const {
        return "step " + std::to_string(counter) + ":" + std::string(static_cast<size_t>(counter % 5) * 1500, 'x');
    }
};

void writeStep(engine::KeyValueStore& store, const StepValues& step) {
    store.setIntegerForKey("counter", step.counter);
    store.setIntegerForKey("mirror", step.mirror());
    store.setBoolForKey("even", step.even());
    store.setStringForKey("text", step.text());
    if (step.hasTransient())
        store.setIntegerForKey("transient", step.counter);
    else
        store.deleteValueForKey("transient");
}

void report(char what, int counter) {
    const std::string line = std::string(1, what) + " " + std::to_string(counter) + "\n";
    if (::write(kReportFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(4);
}

// 'R' once open, then 'B n' before each flush and 'A n' after it, until killed.
[[noreturn]] void runStoreWriter(const std::string& path) {
    engine::KeyValueStore store(path);
    int counter = store.getIntegerForKey("counter", 0);
    report('R', counter);
    for (;;) {
        writeStep(store, StepValues{++counter});
        report('B', counter);
        store.flush();
        report('A', counter);
    }
}

class ChildRole : public ::testing::Environment {
public:
    void SetUp() override {
        const char* role = std::getenv(kChildVariable);
        if (!role) return;
        const std::string wanted = role;
        if (wanted.rfind("store:", 0) == 0) runStoreWriter(wanted.substr(6));
        ::_exit(5);
    }
};

[[maybe_unused]] ::testing::Environment* const g_childRole = ::testing::AddGlobalTestEnvironment(new ChildRole);

// ---- the killing parent --------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int reports = -1;  // read end of the child's report pipe
};

/// Starts `argv` with `extraEnv` added; its fd kReportFd is the write end of a pipe whose read
/// end is returned, its output goes to `outputFile` when given.
Child spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
            const std::string& outputFile = "") {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
    if (!outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }

    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e; ++e) envStrings.push_back(*e);
    std::vector<char*> envp, args;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    Child child;
    if (posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    child.reports = fds[0];
    return child;
}

/// This test program again, as a child in `role`. Any filter that matches a test will do: the
/// child leaves before the first one runs.
Child spawnChild(const std::string& role) {
    return spawn({"/proc/self/exe", "--gtest_filter=CrashSafety.*"}, {std::string(kChildVariable) + "=" + role});
}

/// Everything the child reported until its end of the pipe closed.
std::string drain(int fd) {
    std::string all;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            all.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return all;
        }
    }
}

/// Blocks until the child has sent its first line (or ended).
std::string readFirstLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1) {
        line += c;
        if (c == '\n') break;
    }
    return line;
}

/// The exit status as waitpid gives it.
int reap(const Child& child) {
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void killAndReap(const Child& child) {
    ::kill(child.pid, SIGKILL);
    reap(child);
}

/// The counters the store may hold after a kill: the last reported flush is complete; a flush
/// that started and was not reported done may or may not have landed.
struct Window {
    int lowest;
    int highest;
};

std::optional<Window> windowFrom(const std::string& reports) {
    std::optional<Window> window;
    size_t at = 0;
    while (at < reports.size()) {
        const size_t end = reports.find('\n', at);
        if (end == std::string::npos) break;  // a line cut by the kill says nothing new
        const char kind = reports[at];
        const int counter = std::atoi(reports.c_str() + at + 2);
        if (kind == 'R' || kind == 'A') window = Window{counter, counter};
        if (kind == 'B' && window) window = Window{window->lowest, counter};
        at = end + 1;
    }
    return window;
}

/// Empty when the store holds one coherent step inside the window; otherwise what is wrong.
std::string checkStore(const std::string& path, const Window& window, int* counterOut) {
    std::vector<std::string> errors;
    engine::setLogSink([&](engine::LogLevel level, const std::string& module, const std::string& message) {
        if (level == engine::LogLevel::Error) errors.push_back("[" + module + "] " + message);
    });
    std::string problem;
    {
        engine::KeyValueStore store(path);
        const StepValues step{store.getIntegerForKey("counter", 0)};
        *counterOut = step.counter;
        if (step.counter < window.lowest || step.counter > window.highest)
            problem = "counter " + std::to_string(step.counter) + " outside [" + std::to_string(window.lowest) +
                      ", " + std::to_string(window.highest) + "]";
        else if (step.counter > 0 && (store.getIntegerForKey("mirror", -1) != step.mirror() ||
                                      store.getBoolForKey("even", !step.even()) != step.even() ||
                                      store.getStringForKey("text", "") != step.text() ||
                                      store.getIntegerForKey("transient", -1) != (step.hasTransient() ? step.counter : -1)))
            problem = "keys of different steps side by side at counter " + std::to_string(step.counter);
    }
    engine::setLogSink(nullptr);
    if (!errors.empty()) problem += (problem.empty() ? "" : "; ") + errors.front();
    return problem;
}

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tallowbrine-crash-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    /// Files the store set aside: there must never be any.
    std::vector<std::string> keptAside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path dir_;
};

TEST_F(CrashSafety, StoreKilledAtRandomMomentsHoldsALastFlushedStep) {
    const std::string path = (dir_ / "store.sqlite").string();
    constexpr int kKills = 200;
    engine::RandomGenerator random(20240611);

    int expected = 0;
    int killsInFlight = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const Child child = spawnChild("store:" + path);
        ASSERT_GT(child.pid, 0) << "could not start the writer";
        std::string reports;
        // Mostly while it writes; now and then before it has even opened the file.
        if (!random.chance(0.05)) {
            reports = readFirstLine(child.reports);
            ASSERT_EQ(reports, "R " + std::to_string(expected) + "\n") << "kill " << kill << ": the writer reopened "
                                                                       << "a different counter";
            std::this_thread::sleep_for(std::chrono::microseconds(random.intIn(0, 12000)));
        }
        killAndReap(child);
        reports += drain(child.reports);
        ::close(child.reports);

        const Window window = windowFrom(reports).value_or(Window{expected, expected});
        killsInFlight += window.highest != window.lowest;
        int found = 0;
        const std::string problem = checkStore(path, window, &found);
        ASSERT_EQ(problem, "") << "kill " << kill << " after reports:\n" << reports;
        expected = found;
    }
    EXPECT_EQ(keptAside(), std::vector<std::string>());
    EXPECT_GT(expected, 0) << "the writer never flushed anything";
    std::printf("%d kills, %d of them during a flush; %d steps flushed\n", kKills, killsInFlight, expected);
}

// ---- the endless game's save on leaving ----------------------------------------------------

constexpr int kRounds = 8;
constexpr int kEndlessKills = 60;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Rounds of: start an endless game, drop the piece of one slot on some cell, leave with the
/// back key, write the store out as `store-N.json`. At 720x1280 the pieces wait at
/// (290, 267.5) and (510, 267.5) and a lifted piece rides 150 above the finger.
std::string roundsScript(const fs::path& dir) {
    const float cells[9][2] = {{180, 974.2f}, {400, 974.2f}, {620, 974.2f}, {180, 754.2f}, {400, 754.2f},
                               {620, 754.2f}, {180, 534.2f}, {400, 534.2f}, {620, 534.2f}};
    std::ostringstream script;
    script << "set tutorial_completed true\nwait 1\n";
    for (int round = 1; round <= kRounds; ++round) {
        const float* cell = cells[(round * 4) % 9];
        script << "press infinite\nwait 0.5\n"
               << "drag " << (round % 2 ? 290 : 510) << " 267.5 " << cell[0] << " " << cell[1] - 150 << " 0.3\n"
               << "wait 0.8\nkey back\nwait 0.3\n"
               << "store " << (dir / ("store-" + std::to_string(round) + ".json")).string() << "\n";
    }
    return script.str();
}

/// "endless_progress" in a store dump; nullopt for a dump that is missing or cut short.
std::optional<std::optional<std::string>> savedIn(const fs::path& dump) {
    if (!fs::exists(dump)) return std::nullopt;
    rapidjson::Document doc;
    const std::string text = slurp(dump);
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return std::nullopt;
    const auto member = doc.FindMember("endless_progress");
    if (member == doc.MemberEnd() || !member->value.IsString()) return std::optional<std::string>();
    return std::optional<std::string>(std::string(member->value.GetString(), member->value.GetStringLength()));
}

/// What a run's store held after each leave, in order, up to the first dump that is not whole.
std::vector<std::optional<std::string>> savesOf(const fs::path& dir) {
    std::vector<std::optional<std::string>> saves;
    for (int round = 1; round <= kRounds; ++round) {
        auto saved = savedIn(dir / ("store-" + std::to_string(round) + ".json"));
        if (!saved) break;
        saves.push_back(*saved);
    }
    return saves;
}

std::string describe(const std::optional<std::string>& saved) { return saved ? *saved : "(absent)"; }

class EndlessLeave : public CrashSafety {
protected:
    /// Starts the program on the rounds script with a fresh data directory in `run`.
    Child startGame(const fs::path& run) {
        std::error_code ignored;
        fs::remove_all(run, ignored);
        fs::create_directories(run);
        std::ofstream(run / "rounds.txt") << roundsScript(run);
        return spawn({TALLOWBRINE_BINARY, "--headless", "--mute", "--seed", "11", "--assets", TALLOWBRINE_ASSETS_DIR,
                      "--data-dir", (run / "data").string(),
                      "--script", (run / "rounds.txt").string()},
                     {}, (run / "output.txt").string());
    }
};

TEST_F(EndlessLeave, KilledAtRandomMomentsTheSaveIsAbsentThePreviousOrTheNewAndAlwaysReads) {
    // The reference: the same seed and script always play the same boards.
    const fs::path reference = dir_ / "reference";
    const auto started = std::chrono::steady_clock::now();
    const Child whole = startGame(reference);
    ASSERT_GT(whole.pid, 0);
    const int status = reap(whole);
    ::close(whole.reports);
    const auto runTime = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(reference / "output.txt");
    std::vector<std::optional<std::string>> states = savesOf(reference);
    ASSERT_EQ(states.size(), static_cast<size_t>(kRounds)) << slurp(reference / "output.txt");
    const std::set<std::optional<std::string>> distinct(states.begin(), states.end());
    ASSERT_GE(distinct.size(), 3u) << "the rounds should leave different boards behind";
    states.insert(states.begin(), std::nullopt);  // before the first leave nothing is saved

    engine::RandomGenerator random(77);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
    // The first tenth is start-up, before any save.
    int killsAfterASave = 0;  // between a leave's save and its dump
    for (int kill = 0; kill < kEndlessKills; ++kill) {
        const fs::path run = dir_ / ("kill-" + std::to_string(kill));
        const Child game = startGame(run);
        ASSERT_GT(game.pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(micros / 10 + random.below(uint32_t(micros - micros / 10 + 1))));
        killAndReap(game);
        ::close(game.reports);

        const auto dumped = savesOf(run);
        ASSERT_TRUE(std::equal(dumped.begin(), dumped.end(), states.begin() + 1))
            << "kill " << kill << ": the run left the reference's path, so its saves cannot be judged";
        const size_t leaves = dumped.size();
        std::vector<std::string> errors;
        engine::setLogSink([&](engine::LogLevel level, const std::string&, const std::string& message) {
            if (level == engine::LogLevel::Error) errors.push_back(message);
        });
        std::optional<std::string> saved;
        if (const fs::path file = run / "data" / "store.sqlite"; fs::exists(file)) {
            engine::KeyValueStore store(file.string());
            const auto values = store.allValues();
            if (const auto found = values.find("endless_progress"); found != values.end()) {
                const std::string* text = std::get_if<std::string>(&found->second);
                saved = text ? *text : "(not a text)";
            }
        }
        engine::setLogSink(nullptr);
        EXPECT_EQ(errors, std::vector<std::string>()) << "kill " << kill;

        // The leave after the last whole dump may or may not have landed.
        const bool previous = saved == states[leaves];
        const bool next = leaves + 1 < states.size() && saved == states[leaves + 1];
        EXPECT_TRUE(previous || next) << "kill " << kill << " after " << leaves << " leaves: " << describe(saved);
        killsAfterASave += !previous && next;
        if (saved) {
            const auto board = readSavedGame(*saved);
            ASSERT_TRUE(board.has_value()) << "kill " << kill << ": " << *saved;
            EXPECT_EQ(writeSavedGame(*board), *saved) << "kill " << kill;
        }
    }
    std::printf("%d kills over %zu different saves; %d landed between a save and its dump\n", kEndlessKills,
                distinct.size(), killsAfterASave);
}

}  // namespace
