#pragma once
// Shared by the fuzz targets: a silent log (hostile input logs on nearly every run, and printing
// it would dominate the time) and a check that turns a broken promise into a reported crash.
#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"

namespace fuzz {

inline void silenceLog() {
    engine::setLogSink([](engine::LogLevel, const std::string&, const std::string&) {});
}

/// Aborts with the broken promise, so libFuzzer keeps the input that broke it.
inline void require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
}

}  // namespace fuzz
