// Launch to an interactive home scene, headless, as the whole process: fork, exec the program
// with a two-line script, wait. Peak memory is the child's own ru_maxrss.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One child run as its parent saw it. `why` is filled only when `ok` is false, and every caller
// passes it on as the error text.
struct ChildResult {
    bool ok = false;
    long maxRssKb = 0;
    std::string why;
};

// A private folder for the store and the scripts, removed when the process ends.
class Workspace {
public:
    Workspace() {
        // mkdtemp writes the generated name over the six X's in place, so it needs a writable
        // buffer of our own. When it fails, `dir_` stays empty, which is what ok() tests.
        std::string pattern = (fs::temp_directory_path() / "tallowbrine-launch-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~Workspace() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    bool ok() const { return !dir_.empty(); }
    std::string path(const std::string& name) const { return (fs::path(dir_) / name).string(); }
    bool write(const std::string& name, const std::string& text) const {
        std::ofstream out(path(name));
        out << text;
        return bool(out);
    }

private:
    std::string dir_;
};

ChildResult runChild(const std::vector<std::string>& args, bool quiet) {
    std::vector<char*> argv;
    // These pointers borrow from `args`, which outlives the call. The array is built before the
    // fork, so the child has nothing left to allocate before it execs.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return {false, 0, "fork failed"};
    if (pid == 0) {
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
        }
        // execv returns only on failure. _exit then ends the child without running the parent's
        // exit handlers or flushing its copied stdio buffers, and 127 reaches the parent as a
        // failed run.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child; getrusage with RUSAGE_CHILDREN would give the
    // largest of all children so far, hiding a smaller later run.
    if (wait4(pid, &status, 0, &usage) != pid) return {false, 0, "wait failed"};
    ChildResult result;
    result.maxRssKb = usage.ru_maxrss;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.ok) result.why = "the program exited with status " + std::to_string(WEXITSTATUS(status));
    return result;
}

// Every run from one Workspace is given the same data folder, so whatever the check run leaves
// there is present for the timed launches.
std::vector<std::string> programArgs(const Workspace& work, const std::string& script) {
    return {TALLOWBRINE_BINARY, "--headless", "--data-dir", work.path("data"), "--assets", TALLOWBRINE_ASSETS_DIR,
            "--script", work.path(script)};
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of the dump's "scene" member: the first string after the key.
std::string sceneName(const std::string& dump) {
    const size_t key = dump.find("\"scene\"");
    if (key == std::string::npos) return {};
    // For "scene": "HomeScene" this finds the colon, then the quote before H, and the next line
    // the quote after e. A search starting at npos yields npos, so a missing colon or quote ends
    // in an empty name.
    const size_t open = dump.find('"', dump.find(':', key));
    const size_t close = open == std::string::npos ? open : dump.find('"', open + 1);
    return close == std::string::npos ? std::string() : dump.substr(open + 1, close - open - 1);
}

// One untimed run that dumps the scene, so the figure is known to be a launch to the home scene.
std::string checkReachesHome(const Workspace& work) {
    // Apart from the dump, these are the commands of launch.txt, so what is checked here holds for
    // the timed script too. Keep the two in step.
    const std::string script = "set tutorial_completed true\nwait 0.2\ndump " + work.path("dump.json") + "\n";
    if (!work.write("check.txt", script)) return "cannot write the check script";
    const ChildResult result = runChild(programArgs(work, "check.txt"), false);
    if (!result.ok) return result.why;
    const auto dump = readFile(work.path("dump.json"));
    if (!dump) return "the program wrote no dump";
    if (sceneName(*dump) != "HomeScene")
        return "0.2 s after launch the running scene is \"" + sceneName(*dump) + "\", not the home scene";
    return {};
}

void BM_LaunchToHome(benchmark::State& state) {
    Workspace work;
    if (!work.ok() || !work.write("launch.txt", "set tutorial_completed true\nwait 0.2\n")) {
        state.SkipWithError("cannot make a private folder");
        return;
    }
    if (const std::string why = checkReachesHome(work); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::vector<std::string> args = programArgs(work, "launch.txt");
    long peakKb = 0;
    double sumKb = 0;
    int runs = 0;
    for (auto _ : state) {
        const ChildResult result = runChild(args, true);
        if (!result.ok) {
            state.SkipWithError(result.why.c_str());
            return;
        }
        peakKb = std::max(peakKb, result.maxRssKb);
        sumKb += double(result.maxRssKb);
        ++runs;
    }
    state.counters["peak_rss_MB"] = double(peakKb) / 1024.0;
    // The guard covers a loop that never ran. Sizes arrive in kilobytes: 51200 becomes 50 MB.
    state.counters["mean_rss_MB"] = runs ? sumKb / runs / 1024.0 : 0;
}
// The work happens in another process, so this one's CPU time would show almost nothing; wall time
// is reported and also decides when the three seconds are reached.
BENCHMARK(BM_LaunchToHome)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
