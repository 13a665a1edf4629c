#pragma once
// Image decoding without logging, for callers on the loader thread that report on the main thread.
#include <string>

#include "engine/Renderer.h"

namespace engine {

/// Like decodeImageFile, but says why it failed in *error instead of logging.
bool tryDecodeImageFile(const std::string& path, Image& out, std::string* error);

/// What SDL keeps for a thread it did not start (the text of its last error, set by a failed
/// decode) is freed only when asked; a decoding thread asks before it ends.
void releaseDecoderThreadState();

}  // namespace engine
