#pragma once
// Echoing outside input in a message without letting it take over the terminal or the log.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// `text` in single quotes, fit for one line of a message: control bytes, a backslash and bytes
/// that are not UTF-8 are escaped (\n, \t, \xNN), and a text longer than `maxBytes` is cut there
/// and says how long it was: 'aaaa…' (52428800 bytes).
std::string quoted(std::string_view text, size_t maxBytes = 80);

/// Paths are shown whole up to this length: cutting one short would hide where the fault is.
constexpr size_t kQuotedPathBytes = 1024;
inline std::string quotedPath(std::string_view path) {
    return quoted(path, kQuotedPathBytes);
}

}  // namespace engine
