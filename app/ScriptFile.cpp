/*
 * Reads a whole script into memory through POSIX calls and gives up with a one-line reason when it
 * is too long or cannot be read.
 */
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "app/ScriptParser.h"
#include "engine/Quoted.h"

namespace app {

std::optional<std::string> readScriptFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error)
            *error = "cannot read script " + engine::quotedPath(path) + ": " + why;
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    // Read one byte past the limit to tell a script of exactly the limit from a longer one.
    std::string text;
    // The last read may overshoot, so the text never grows past the limit plus one chunk, 8 MB and
    // 64 KB.
    char chunk[64 * 1024];
    while (text.size() <= kMaxScriptBytes) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any data came; it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may overwrite errno, so the read's reason is saved first.
            const int saved = errno;
            ::close(fd);
            return fail(std::strerror(saved));
        }
        if (n == 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    if (text.size() > kMaxScriptBytes)
        return fail("longer than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) +
                    " MB, the most a script may be");
    return text;
}

}  // namespace app
