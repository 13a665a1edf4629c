#pragma once
// The real `tallowbrine` binary as a child process, in a folder of the test's choosing, for what
// only a separate process shows: exit codes, messages, file modes, locks, limits. Every test that
// starts the program starts it through here.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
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
    /// What it printed, when the launch named an `outFile`.
    std::string out;
};

struct Launch {
    std::vector<std::string> args;
    std::filesystem::path cwd;
    /// Overrides of the environment; an empty value removes the variable.
    std::map<std::string, std::string> env;
    /// RLIMIT_FSIZE in bytes: writes past it fail as on a full disk.
    std::optional<rlim_t> fileSizeLimit;
    std::string binary = TALLOWBRINE_BINARY;
    /// Where stdout goes; empty: nowhere.
    std::filesystem::path outFile;
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Starts the program with stderr to the descriptor `errFd`; the pid, or -1.
inline pid_t startWithStderr(const Launch& launch, int errFd) {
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
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(launch.cwd.c_str()) != 0) ::_exit(126);
        const char* out = launch.outFile.empty() ? "/dev/null" : launch.outFile.c_str();
        if (!::freopen(out, "w", stdout) || ::dup2(errFd, STDERR_FILENO) < 0) ::_exit(126);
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

/// Starts the program with stderr to `errFile`; the pid, or -1.
inline pid_t start(const Launch& launch, const std::filesystem::path& errFile) {
    const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = fd >= 0 ? startWithStderr(launch, fd) : -1;
    if (fd >= 0) ::close(fd);
    return pid;
}

/// The exit code (-1 when it did not exit normally).
inline int wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

/// Runs to the end; stderr comes through a pipe, which no file size limit touches.
inline Outcome run(const Launch& launch) {
    Outcome o;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return o;
    const pid_t pid = startWithStderr(launch, fds[1]);
    ::close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) o.err.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    o.code = wait(pid);
    if (!launch.outFile.empty()) o.out = slurp(launch.outFile);
    return o;
}

}  // namespace programchild
