#pragma once
// Some libraries print their diagnostics on stderr instead of handing them back (libmpg123's
// notes on a damaged MP3). Around a short call on the main thread, what they print is caught
// so it can go through the log like every other line.
#include <functional>
#include <string>

namespace engine {

/// Runs `call` with the process's stderr pointed at a memory file and answers what was written
/// to it meanwhile (at most 64 KiB). Where that cannot be done it just runs `call`.
std::string captureStderr(const std::function<void()>& call);

}  // namespace engine
