#pragma once
// An asset the game cannot go on without could not be loaded (its atlas, its fonts). The game
// says so here, after its own log line; the shell decides what that means: a scripted run stops,
// a window names the file in its title.
#include <functional>
#include <string>

namespace engine {

using AssetFailureListener = std::function<void(const std::string& file)>;

/// `file` as the game names it, relative to the assets folder. Without a listener: nothing more.
void reportAssetFailure(const std::string& file);
/// Replaces the listener; empty removes it.
void setAssetFailureListener(AssetFailureListener listener);

}  // namespace engine
