#include "app/desktop/UrlOpener.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Quoted.h"
#include "engine/Scheduler.h"

extern char** environ;

namespace app::desktop {
namespace {

constexpr const char* kModule = "desktop";
constexpr const char* kReapKey = "reapUrlOpeners";
// Far above any address the game knows; a longer one is a mistake, not a page.
constexpr size_t kMaxUrlLength = 8192;

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isOpenableUrl(const std::string& url) {
    if (url.empty() || url.size() > kMaxUrlLength) return false;
    size_t hostStart = 0;
    if (startsWithNoCase(url, "https://")) {
        hostStart = 8;
    } else if (startsWithNoCase(url, "http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    if (hostStart >= url.size() || std::strchr("/?#", url[hostStart])) return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // A space or control character would be read differently by the browser than by us.
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return true;
}

std::optional<std::vector<std::string>> urlOpenCommand(const std::string& url, const std::string& program) {
    if (program.empty() || !isOpenableUrl(url)) return std::nullopt;
    return std::vector<std::string>{program, url};
}

#ifdef __EMSCRIPTEN__
// The page has no processes to start; it opens addresses through a spawner of its own.
pid_t spawnDetached(const std::vector<std::string>&) { return -1; }
#else
namespace {

// Where an opener is looked for, and the PATH it runs with (xdg-open finds its own helpers
// through it): never the working directory, whatever the player's PATH holds.
constexpr const char* kSystemPath = "/usr/local/bin:/usr/bin:/bin";

std::string inSystemFolders(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    std::string folders = kSystemPath;
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

std::vector<std::string> environmentWithSystemPath() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PATH=", 5) != 0) env.emplace_back(*e);
    env.push_back(std::string("PATH=") + kSystemPath);
    return env;
}

}  // namespace

pid_t spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return -1;
    const std::string program = inSystemFolders(argv.front());
    if (program.empty()) {
        engine::logError(kModule, "cannot start '" + argv.front() + "': not found in " + kSystemPath);
        return -1;
    }
    std::vector<std::string> envStrings = environmentWithSystemPath();
    std::vector<char*> env;
    for (std::string& entry : envStrings) env.push_back(entry.data());
    env.push_back(nullptr);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The store's database and the trace file are ours; a browser must not keep them open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);

    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        engine::logError(kModule, "cannot start '" + argv.front() + "': " + std::strerror(error));
        return -1;
    }
    return pid;
}
#endif

UrlOpener::UrlOpener(bool spawnChildren, std::string program, Spawner spawner)
    : spawnChildren_(spawnChildren), program_(std::move(program)), spawner_(std::move(spawner)) {
    if (!spawner_) spawner_ = spawnDetached;
}

UrlOpener::~UrlOpener() {
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->getScheduler()->unschedule(kReapKey, this);
    // Whatever still runs is left to init once we exit; waiting here could hang the close.
    reapFinished();
}

void UrlOpener::open(const std::string& url) {
    const auto command = urlOpenCommand(url, program_);
    if (!command) {
        engine::logError(kModule, "not opening " + engine::quoted(url) + ": only http and https addresses are opened");
        return;
    }
    if (!spawnChildren_) return;
    reapFinished();
    const pid_t child = spawner_(*command);
    if (child <= 0) return;
    children_.push_back(child);
    scheduleReaping();
}

size_t UrlOpener::reapFinished() {
    std::erase_if(children_, [](pid_t child) {
        int status = 0;
        const pid_t result = ::waitpid(child, &status, WNOHANG);
        // -1: not our child any more (someone else reaped it); nothing left to wait for.
        return result == child || (result < 0 && errno != EINTR);
    });
    return children_.size();
}

void UrlOpener::scheduleReaping() {
    engine::Director* director = engine::Director::getInstanceIfExists();
    if (!director || director->getScheduler()->isScheduled(kReapKey, this)) return;
    director->getScheduler()->schedule(
        [this](float) {
            if (reapFinished() > 0) return;
            if (engine::Director* d = engine::Director::getInstanceIfExists()) d->getScheduler()->unschedule(kReapKey, this);
        },
        this, 1.0f, engine::Scheduler::kRepeatForever, 1.0f, false, kReapKey);
}

}  // namespace app::desktop
