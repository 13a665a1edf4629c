/*
 * Formats milliseconds since 1970 as UTC text, dropping the fraction: 1,999 gives
 * "1970-01-01T00:00:01Z".
 */
#include "server/Clock.h"

#include <ctime>

namespace scores {

std::string rfc3339(int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

} // namespace scores
