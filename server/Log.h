#pragma once
// Structured log lines: one JSON object a line on stderr, {"ts", "level", "msg", ...fields}.
// Nothing that holds a secret (the Authorization header, a new player's secret) is ever a field.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace scores {

using LogValue = std::variant<std::string_view, long long, double, bool>;
using LogField = std::pair<std::string_view, LogValue>;

enum class LogLevel { Info, Warning, Error };

void logLine(LogLevel level, std::string_view message, std::initializer_list<LogField> fields = {});
/// Turns logging off (tests that provoke errors by the hundred).
void setLogQuiet(bool quiet);

} // namespace scores
