/*
 * Writes each log entry to stderr as one line of JSON: time, level, message, then the caller's
 * fields in their order. The text is built in a buffer local to the call, and the mutex covers
 * only the write, so threads do not mix their lines. The quiet flag silences the whole process.
 */
#include "server/Log.h"

#include "server/Clock.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace scores {
namespace {

std::atomic<bool> quiet{false};
std::mutex writeMutex;

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

} // namespace

void setLogQuiet(bool on) { quiet = on; }

void logLine(LogLevel level, std::string_view message, std::initializer_list<LogField> fields) {
    if (quiet) return;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    const SystemClock clock;
    const int64_t now = clock.nowMs();
    std::string ts = rfc3339(now);
    // Puts the milliseconds before the final "Z". Adding 1000 keeps the leading zeros: 7 becomes
    // "1007", then "007", so the time ends in ".007Z".
    ts.insert(ts.size() - 1, "." + std::to_string(1000 + now % 1000).substr(1));
    w.StartObject();
    w.Key("ts");
    w.String(ts.c_str());
    w.Key("level");
    w.String(levelName(level));
    w.Key("msg");
    w.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
    for (const auto& [key, value] : fields) {
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        // Each field keeps its JSON type, so numbers and booleans are written without quotes.
        std::visit([&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string_view>) w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
            else if constexpr (std::is_same_v<T, long long>) w.Int64(v);
            else if constexpr (std::is_same_v<T, double>) w.Double(v);
            else w.Bool(v);
        }, value);
    }
    w.EndObject();
    const std::lock_guard lock(writeMutex);
    std::fprintf(stderr, "%s\n", buffer.GetString());
    std::fflush(stderr);
}

} // namespace scores
