/*
 * Holds the layout figures of the five screen shapes in one constant table and finds a row either
 * by type number or by the proportions of the visible area. Rows must stay in order of type and of
 * rising minimum ratio, since both lookups depend on it.
 */
#include "game/progress/ScreenShape.h"

#include <array>
#include <cstddef>

namespace {

// clang-format off
constexpr std::array<ScreenShape, 5> kShapes{{
    // type ratio  header bottom  follows button popup piece spacing home  drop
    {1,    0.0f,  116,   120,     false,  0.5f,  0.8f,  0.9f, 190,    0.82f, 0},
    {2,    1.48f, 116,   116,     false,  0.5f,  0.86f, 1.0f, 220,    1.0f,  0},
    {3,    1.62f, 124,   150,     false,  0.5f,  0.9f,  1.0f, 220,    1.0f,  0},
    {4,    1.98f, 0.11f, 0.12f,   true,   0.33f, 1.0f,  1.0f, 220,    1.0f,  70},
    {5,    2.1f,  0.14f, 0.15f,   true,   0.33f, 1.0f,  1.0f, 220,    1.0f,  120},
}};
// clang-format on

}  // namespace

const ScreenShape& screenShapeFor(int screenHeightType) {
    if (screenHeightType < 1) return kShapes.front();
    if (screenHeightType > static_cast<int>(kShapes.size())) return kShapes.back();
    // Types count from 1 and rows from 0, hence the shift.
    return kShapes[static_cast<std::size_t>(screenHeightType - 1)];
}

int screenHeightTypeFor(float visibleWidth, float visibleHeight) {
    // Written as a negation so that a NaN width is caught as well as zero and negative ones.
    if (!(visibleWidth > 0)) return kShapes.front().type;
    const float ratio = visibleHeight / visibleWidth;
    int type = kShapes.front().type;
    for (const ScreenShape& shape : kShapes)
        if (ratio >= shape.minRatio) type = shape.type;
    return type;
}
