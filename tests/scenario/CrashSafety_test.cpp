// Killing the program at any moment must leave the store as it stood at a flush: never torn,
// never behind what a finished flush reported.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"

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
        const std::string spec = role;
        if (spec.rfind("store:", 0) == 0) runStoreWriter(spec.substr(6));
        ::_exit(5);
    }
};

[[maybe_unused]] ::testing::Environment* const g_childRole = ::testing::AddGlobalTestEnvironment(new ChildRole);

// ---- the killing parent --------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int reports = -1;  // read end of the child's report pipe
};

/// Starts this program as a child in `role`, its reports arriving on a pipe.
Child spawnChild(const std::string& role) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.push_back(*e);
    envStrings.push_back(std::string(kChildVariable) + "=" + role);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Any filter that matches a test: the child leaves before the first one runs.
    std::string self = "/proc/self/exe", filter = "--gtest_filter=CrashSafety.*";
    char* argv[] = {self.data(), filter.data(), nullptr};

    Child child;
    if (posix_spawn(&child.pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    child.reports = fds[0];
    return child;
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

void killAndReap(const Child& child) {
    ::kill(child.pid, SIGKILL);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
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
    std::mt19937 random(20240611);
    // Mostly while it writes; now and then before it has even opened the file.
    std::uniform_int_distribution<int> delayMicros(0, 12000);
    std::bernoulli_distribution killEarly(0.05);

    int expected = 0;
    int killsInFlight = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const Child child = spawnChild("store:" + path);
        ASSERT_GT(child.pid, 0) << "could not start the writer";
        std::string reports;
        if (!killEarly(random)) {
            reports = readFirstLine(child.reports);
            ASSERT_EQ(reports, "R " + std::to_string(expected) + "\n") << "kill " << kill << ": the writer reopened "
                                                                       << "a different counter";
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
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

}  // namespace
