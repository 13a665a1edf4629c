#pragma once
// The real `tallowbrine` binary as a child process, in a folder of the test's choosing, for what
// only a separate process shows: exit codes, file modes, locks, limits.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace programchild {

struct Outcome {
    int code = -1;
    std::string err;
};

struct Launch {
    std::vector<std::string> args;
    std::filesystem::path cwd;
    /// Overrides of the environment; an empty value removes the variable.
    std::map<std::string, std::string> env;
    /// RLIMIT_FSIZE in bytes: writes past it fail as on a full disk.
    std::optional<rlim_t> fileSizeLimit;
    std::string binary = TALLOWBRINE_BINARY;
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Starts the program with stderr to `errFile`; the pid, or -1.
inline pid_t start(const Launch& launch, const std::filesystem::path& errFile) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!launch.env.count(entry.substr(0, entry.find('=')))) envStrings.push_back(entry);
    }
    for (const auto& [key, value] : launch.env)
        if (!value.empty()) envStrings.push_back(key + "=" + value);
    std::vector<std::string> argStrings = {launch.binary};
    argStrings.insert(argStrings.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv, envp;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string errPath = errFile.string();

    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(launch.cwd.c_str()) != 0) ::_exit(126);
        if (!::freopen("/dev/null", "w", stdout) || !::freopen(errPath.c_str(), "w", stderr)) ::_exit(126);
        if (launch.fileSizeLimit) {
            // A write past the limit then fails with EFBIG instead of killing the process.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*launch.fileSizeLimit, *launch.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

/// The exit code (-1 when it did not exit normally).
inline int wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

inline Outcome run(const Launch& launch) {
    const std::filesystem::path errFile = launch.cwd / "stderr.txt";
    Outcome o;
    o.code = wait(start(launch, errFile));
    o.err = slurp(errFile);
    return o;
}

}  // namespace programchild
