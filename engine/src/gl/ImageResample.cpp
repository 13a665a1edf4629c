/*
 * Scales a four-channel, 8-bit image by blending, for each output pixel, the four source pixels
 * around its centre; an empty source or a size below 1 gives an empty image.
 */
#include "gl/ImageResample.h"

#include <algorithm>
#include <cmath>

namespace engine {

Image resampleBilinear(const Image& source, int width, int height) {
    Image out;
    if (source.empty() || width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height) * 4);
    const float sx = float(source.width) / float(width), sy = float(source.height) / float(height);
    // Clamping repeats the border pixels, since x0 can be -1 and x0 + 1 can equal the width.
    auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, source.width - 1);
        y = std::clamp(y, 0, source.height - 1);
        return float(source.pixels[(size_t(y) * size_t(source.width) + size_t(x)) * 4 + size_t(c)]);
    };
    for (int y = 0; y < height; ++y) {
        const float fy = (float(y) + 0.5f) * sy - 0.5f;
        // Floor, not a plain cast, keeps ty within 0 to 1 above the first centre: going from 2
        // rows to 4, y = 0 gives fy = -0.25, y0 = -1, ty = 0.75.
        const int y0 = int(std::floor(fy));
        const float ty = fy - float(y0);
        for (int x = 0; x < width; ++x) {
            const float fx = (float(x) + 0.5f) * sx - 0.5f;
            const int x0 = int(std::floor(fx));
            const float tx = fx - float(x0);
            for (int c = 0; c < 4; ++c) {
                const float top = at(x0, y0, c) * (1 - tx) + at(x0 + 1, y0, c) * tx;
                const float bottom = at(x0, y0 + 1, c) * (1 - tx) + at(x0 + 1, y0 + 1, c) * tx;
                out.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)] =
                    uint8_t(std::lround(top * (1 - ty) + bottom * ty));
            }
        }
    }
    return out;
}

}  // namespace engine
