#include "AtlasRoom.h"

#include <algorithm>

namespace engine {

AtlasRoom::AtlasRoom(int width, int height, std::vector<Rect> taken, int margin)
    : width_(width), height_(height), margin_(margin), taken_(std::move(taken)) {}

bool AtlasRoom::isFree(float x, float y, float w, float h) const {
    if (x < 0 || y < 0 || x + w > float(width_) || y + h > float(height_)) return false;
    const float m = float(margin_);
    for (const Rect& r : taken_)
        if (x < r.getMaxX() + m && r.getMinX() - m < x + w && y < r.getMaxY() + m && r.getMinY() - m < y + h)
            return false;
    return true;
}

// Candidate corners are the texture's and those just past each taken rectangle: a free area,
// pushed up and left as far as it goes, always starts at one of them.
std::optional<Vec2> AtlasRoom::place(int w, int h) {
    if (w <= 0 || h <= 0) return std::nullopt;
    std::vector<float> xs{0}, ys{0};
    for (const Rect& r : taken_) {
        xs.push_back(r.getMaxX() + float(margin_));
        ys.push_back(r.getMaxY() + float(margin_));
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (float y : ys)
        for (float x : xs)
            if (isFree(x, y, float(w), float(h))) {
                taken_.push_back(Rect(x, y, float(w), float(h)));
                return Vec2(x, y);
            }
    return std::nullopt;
}

}  // namespace engine
