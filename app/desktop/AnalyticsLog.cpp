#include "app/desktop/AnalyticsLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Quoted.h"
#include "engine/Utf8.h"

namespace app::desktop {
namespace {

constexpr const char* kModule = "desktop";

std::function<void(const std::string&)> g_lineListener;

// The explicit size keeps whatever follows an embedded NUL, where a bare pointer would stop.
void writeString(engine::JsonWriter& w, const std::string& s) {
    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
}

// One write() of the whole line, so a crash never leaves half a line behind another event.
bool appendLine(const std::string& path, const std::string& line, std::string* why) {
    // Never through a link: the log is the player's, and so is wherever a link would lead. Never
    // into anything but a plain file either: opening a FIFO would wait for a reader, in the middle
    // of a frame, and a device would take the line somewhere else.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = errno == ENXIO ? "it is not a regular file" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = "it is not a regular file";
        ::close(fd);
        return false;
    }
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string toValidUtf8(const std::string& text, bool* changed) {
    if (changed) *changed = !engine::isValidUtf8(text);
    return engine::toValidUtf8(text);
}

// The parameters stay a string even when they hold JSON themselves: {"a":1} is stored as
// "{\"a\":1}". Line breaks inside either text are escaped, which keeps one event on one line.
std::string analyticsLine(const std::string& event, const std::string& params, int64_t timeMs) {
    rapidjson::StringBuffer buffer;
    engine::JsonWriter w(buffer);
    w.StartObject();
    w.Key("event");
    writeString(w, toValidUtf8(event));
    w.Key("params");
    writeString(w, toValidUtf8(params));
    w.Key("time");
    w.Int64(timeMs);
    w.EndObject();
    return buffer.GetString();
}

AnalyticsLog::AnalyticsLog(std::string path) : path_(std::move(path)) {}

std::string AnalyticsLog::path() const {
    return path_.empty() ? engine::FileUtils::getInstance()->getWritablePath() + "analytics.jsonl" : path_;
}

void AnalyticsLog::track(const std::string& event, const std::string& params) {
    bool eventChanged = false, paramsChanged = false;
    // Only the flags matter here; analyticsLine() does the replacing itself.
    toValidUtf8(event, &eventChanged);
    toValidUtf8(params, &paramsChanged);
    if (eventChanged || paramsChanged)
        engine::logWarning(kModule, "analytics event " + engine::quoted(event) + " is not UTF-8; bad bytes replaced");
    const std::string file = path();
    const std::string line = analyticsLine(event, params, engine::Platform::currentTimeMillis());
    std::string why;
    if (!appendLine(file, line, &why))
        engine::logError(kModule, "cannot write the analytics event " + engine::quoted(event) + " to '" + file + "': " + why);
    if (g_lineListener) g_lineListener(line);
}

void AnalyticsLog::setLineListener(std::function<void(const std::string&)> listener) {
    g_lineListener = std::move(listener);
}

}  // namespace app::desktop
