#pragma once
// Free room in an atlas texture: what its frames leave, for small images composed in at load.
#include <optional>
#include <vector>

#include "engine/Types.h"

namespace engine {

class AtlasRoom {
public:
    /// `taken`: the frames' rectangles in pixels; `margin` pixels around each stay untouched, so
    /// a frame's filtering never samples what is placed beside it.
    AtlasRoom(int width, int height, std::vector<Rect> taken, int margin);
    /// The top-left of a free w x h area (taken from then on), or nothing when none is left.
    std::optional<Vec2> place(int w, int h);

private:
    bool isFree(float x, float y, float w, float h) const;
    int width_, height_, margin_;
    std::vector<Rect> taken_;
};

}  // namespace engine
