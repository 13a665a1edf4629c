/*
 * Finds the upright box around a rectangle after an affine transform.
 */
#include "engine/Types.h"

#include <algorithm>

namespace engine {

Rect rectApplyTransform(const Rect& r, const AffineTransform& t) {
    // All four corners count, since rotation can make any of them extreme: a quarter turn takes
    // {0, 0, 1, 2} to {-2, 0, 2, 1}.
    const Vec2 corners[4] = {t.apply({r.getMinX(), r.getMinY()}), t.apply({r.getMaxX(), r.getMinY()}),
                             t.apply({r.getMinX(), r.getMaxY()}), t.apply({r.getMaxX(), r.getMaxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine
