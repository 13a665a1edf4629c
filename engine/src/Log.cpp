#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {
namespace {

// The loader and audio threads log too, so the sink is guarded.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

}  // namespace

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    currentSink() = std::move(sink);
}

void log(LogLevel level, const std::string& module, const std::string& message) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = currentSink();
    }
    // Called outside the lock so a sink may log or replace itself.
    if (sink) {
        sink(level, module, message);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", module.c_str(), message.c_str());
}

std::string format(const char* fmt, ...) {
    if (!fmt) return {};
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (needed > 0) {
        out.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(static_cast<size_t>(needed));
    }
    va_end(args);
    return out;
}

void failedCheck(const std::string& module, const std::string& message) {
    log(LogLevel::Error, module, message);
#ifndef NDEBUG
    // Straight to stderr as well: a test's sink may keep the line where a crash would lose it.
    std::fprintf(stderr, "[%s] %s\n", module.c_str(), message.c_str());
    std::abort();
#endif
}

}  // namespace engine
