// Frame lists arrive as asset files; whatever they hold, parsing ends with usable rectangles only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "engine/Sprite.h"

// Runs once before the first input, so the log is already silent when parsing starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input has no terminating zero, so its size is passed along; zero bytes inside it are
    // kept.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, engine::Rect> frames;
    std::string textureFile;
    if (!engine::SpriteFrameCache::parseFrameList(text, frames, textureFile)) {
        fuzz::require(frames.empty(), "a refused list hands out no frames");
        return 0;
    }
    for (const auto& [name, rect] : frames) {
        fuzz::require(std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y), "frame origins are finite");
        fuzz::require(std::isfinite(rect.size.width) && std::isfinite(rect.size.height), "frame sizes are finite");
        // Infinity would pass this check, so finiteness is tested separately above.
        fuzz::require(rect.size.width > 0 && rect.size.height > 0, "frames have an area");
    }
    return 0;
}
