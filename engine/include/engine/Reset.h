#pragma once
// Puts every engine singleton back to its first-use state, for programs that run one session
// after another in a process (the tests, the autoplay bot).
#include <functional>

namespace engine {

/// Joins the image loader (it hands its results to the director), resets the director, runs
/// `beforeModules` (the singletons above the engine: a scene's exit may still write to the store
/// or play a sound), then resets the caches, fonts, store, audio, platform backend and file
/// paths, and empties the autorelease pool.
void resetEngine(const std::function<void()>& beforeModules = {});

}  // namespace engine
