#include "FrameTrim.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {
namespace {

// Linear filtering blends the four texels around a sample: a texel weighs in up to a texel away
// from its centre, so it can colour what lies within half a texel of its edges. Twice that keeps
// interpolation's rounding on the safe side.
constexpr int kReach = 1;
// A box that saves less is not worth a frame that differs from the whole.
constexpr float kLeastSaving = 0.05f;

bool whole(float v) { return std::isfinite(v) && v == std::floor(v); }

}  // namespace

Rect visibleBoxOfFrame(const Image& texture, const Rect& framePixels) {
    const Rect& r = framePixels;
    if (texture.empty() || texture.pixels.size() != size_t(texture.width) * size_t(texture.height) * 4) return {};
    if (!whole(r.origin.x) || !whole(r.origin.y) || !whole(r.size.width) || !whole(r.size.height)) return {};
    const int x0 = int(r.origin.x), y0 = int(r.origin.y), w = int(r.size.width), h = int(r.size.height);
    if (w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || w > texture.width - x0 || h > texture.height - y0) return {};

    // Filtering at the frame's edges reads the ring of texels just outside it too.
    const int firstI = std::max(-1, -x0), lastI = std::min(w, texture.width - 1 - x0);
    const int firstJ = std::max(-1, -y0), lastJ = std::min(h, texture.height - 1 - y0);
    int minI = lastI + 1, maxI = firstI - 1, minJ = lastJ + 1, maxJ = firstJ - 1;
    for (int j = firstJ; j <= lastJ; ++j) {
        const uint8_t* row = &texture.pixels[(size_t(y0 + j) * size_t(texture.width) + size_t(x0)) * 4];
        auto alpha = [row](int i) { return row[std::ptrdiff_t(i) * 4 + 3]; };
        int left = firstI;
        while (left <= lastI && alpha(left) == 0) ++left;
        if (left > lastI) continue;
        int right = lastI;
        while (alpha(right) == 0) --right;
        minI = std::min(minI, left);
        maxI = std::max(maxI, right);
        minJ = std::min(minJ, j);
        maxJ = j;
    }
    if (minI > maxI) return {};  // nothing shows; not worth a case of its own

    const int left = std::max(0, minI - kReach), right = std::min(w, maxI + 1 + kReach);
    const int top = std::max(0, minJ - kReach), bottom = std::min(h, maxJ + 1 + kReach);
    if (float(right - left) * float(bottom - top) > (1 - kLeastSaving) * float(w) * float(h)) return {};
    return {float(left) / float(w), float(top) / float(h), float(right - left) / float(w), float(bottom - top) / float(h)};
}

}  // namespace engine
