#include "app/desktop/AnalyticsLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace app::desktop {
namespace {

constexpr const char* kModule = "desktop";
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence starting at i, or 0 (overlongs, surrogates and
// code points past U+10FFFF are not well-formed).
size_t utf8SequenceLength(const std::string& s, size_t i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return length;
}

void writeString(engine::JsonWriter& w, const std::string& s) {
    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
}

// One write() of the whole line, so a crash never leaves half a line behind another event.
bool appendLine(const std::string& path, const std::string& line, std::string* why) {
    // Never through a link: the log is the player's, and so is wherever a link would lead.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = std::strerror(errno);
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
    std::string out;
    out.reserve(text.size());
    bool replaced = false;
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            out += kReplacement;
            replaced = true;
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    if (changed) *changed = replaced;
    return out;
}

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
    toValidUtf8(event, &eventChanged);
    toValidUtf8(params, &paramsChanged);
    if (eventChanged || paramsChanged)
        engine::logWarning(kModule, "analytics event '" + toValidUtf8(event) + "' is not UTF-8; bad bytes replaced");
    const std::string file = path();
    std::string why;
    if (!appendLine(file, analyticsLine(event, params, engine::Platform::currentTimeMillis()), &why))
        engine::logError(kModule, "cannot write the analytics event '" + toValidUtf8(event) + "' to '" + file + "': " + why);
}

}  // namespace app::desktop
