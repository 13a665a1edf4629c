#pragma once
// Opens web addresses in the desktop's browser through xdg-open: an argument vector handed to
// posix_spawn (never a shell), the child reaped later so the main thread never waits for it. The
// opener is found in the system's folders only and runs with a PATH of those folders.
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace app::desktop {

/// True for an http or https address with a host and without spaces or control characters.
bool isOpenableUrl(const std::string& url);

/// The argument vector that opens `url` with `program`, or nothing when the address is refused.
std::optional<std::vector<std::string>> urlOpenCommand(const std::string& url, const std::string& program = "xdg-open");

class UrlOpener {
public:
    /// Starts a program from an argument vector; answers the child's id, or -1 (having logged why).
    using Spawner = std::function<pid_t(const std::vector<std::string>&)>;

    /// `spawnChildren` false (headless): addresses are checked but nothing is ever started.
    explicit UrlOpener(bool spawnChildren, std::string program = "xdg-open", Spawner spawner = {});
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    /// Refused addresses give one log line; accepted ones are started (unless headless).
    void open(const std::string& url);

    /// Collects children that have finished, without blocking; answers how many are left.
    size_t reapFinished();
    size_t pendingChildren() const { return children_.size(); }

private:
    void scheduleReaping();

    bool spawnChildren_;
    std::string program_;
    Spawner spawner_;
    std::vector<pid_t> children_;
};

/// posix_spawn with the argument vector (a bare name is looked up in the system's folders only,
/// and the child's PATH is those folders), stdin from /dev/null, no inherited descriptors beyond
/// the standard three, in a process group of its own (a Ctrl-C to the game spares the browser).
pid_t spawnDetached(const std::vector<std::string>& argv);

}  // namespace app::desktop
