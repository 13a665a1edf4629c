#pragma once
// One log line per problem, "[module] message", through a sink a test can replace.
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

using LogSink = std::function<void(LogLevel, const std::string& module, const std::string& message)>;

/// Replaces the sink (default: stderr). Pass nullptr to restore the default.
void setLogSink(LogSink sink);
void log(LogLevel level, const std::string& module, const std::string& message);
inline void logError(const std::string& module, const std::string& message) { log(LogLevel::Error, module, message); }
inline void logWarning(const std::string& module, const std::string& message) { log(LogLevel::Warning, module, message); }
inline void logInfo(const std::string& module, const std::string& message) { log(LogLevel::Info, module, message); }

/// Engine misuse that would corrupt memory if carried on: in a debug build it logs the line and
/// aborts, so the mistake shows where it is made; otherwise it logs and the caller recovers.
void failedCheck(const std::string& module, const std::string& message);

/// printf-style formatting into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
