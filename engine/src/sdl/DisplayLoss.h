#pragma once
// When the X server a window is on goes away (closed, crashed, the session ended), Xlib calls its
// I/O error handler from inside whatever call noticed and then ends the process. A handler of
// ours runs first, so the game can still save; nothing can be drawn or asked of X any more.
#include <functional>

namespace engine {

/// From now on `onLost` runs once when the X connection is lost; the process ends when it
/// returns (as Xlib's own handler ends it). False where X is not in use.
bool watchForDisplayLoss(std::function<void()> onLost);
/// Puts Xlib's previous handler back.
void stopWatchingForDisplayLoss();

}  // namespace engine
