#pragma once
// The frame list (plist dictionary form) as the sprite frame cache reads it.
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

struct FrameList {
    struct Entry {
        std::string name;
        Rect rect;  // texture pixels, y down
    };
    std::vector<Entry> frames;
    std::string textureFile;            // from metadata; empty when the list names none
    std::vector<std::string> rejected;  // frames left out: rotated, or without a readable rectangle
    int trimmed = 0;                    // frames with an offset or a larger source size, drawn untrimmed
};

/// False (with `error`) when the text is not a frame list at all; single bad frames only land in
/// `rejected`.
bool parseFrameListText(const std::string& text, FrameList& out, std::string& error);

}  // namespace engine
