#pragma once
// The desktop's analytics: each event becomes one JSON object a line in analytics.jsonl in the
// data directory, written and flushed as it happens.
#include <cstdint>
#include <functional>
#include <string>

namespace app::desktop {

/// {"event": name, "params": the parameter text as a string, "time": ms} — always valid JSON:
/// bytes that are not UTF-8 are replaced by U+FFFD.
std::string analyticsLine(const std::string& event, const std::string& params, int64_t timeMs);

/// Bytes that are not well-formed UTF-8 replaced by U+FFFD; `changed` tells whether any were.
std::string toValidUtf8(const std::string& text, bool* changed = nullptr);

class AnalyticsLog {
public:
    /// Empty `path`: "analytics.jsonl" in the data directory at the time of each event.
    explicit AnalyticsLog(std::string path = {});

    /// Appends one line; a file that cannot be written gives one log line and loses only this event.
    void track(const std::string& event, const std::string& params);

    std::string path() const;

    /// Called with every line as it is made, written or not (the page also prints them on its
    /// console). Empty: nothing.
    static void setLineListener(std::function<void(const std::string&)> listener);

private:
    std::string path_;
};

}  // namespace app::desktop
