// The visible box of a frame: every texel that is not fully transparent, in the frame or in the
// ring around it that filtering reads, plus a texel of reach; the whole frame when that is all.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "FrameTrim.h"

namespace {

using engine::Image;
using engine::Rect;

Image transparent(int w, int h) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(size_t(w) * size_t(h) * 4, 0);
    return image;
}

void setAlpha(Image& image, int x, int y, uint8_t alpha) {
    image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3] = alpha;
}

TEST(FrameTrim, BoxesTheVisibleTexelsWithTheReachOfFiltering) {
    // A 10x8 frame at (1, 1) of a 12x10 texture: one texel of ring all round.
    const Rect frame(1, 1, 10, 8);
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> texels;  // texture x, y, alpha
        Rect frameRect;
        Rect want;
    };
    const Case cases[] = {
        {"a faint texel inside", {{5, 4, 1}}, frame, {3 / 10.f, 2 / 8.f, 3 / 10.f, 3 / 8.f}},
        {"a texel just left of the frame", {{0, 4, 255}}, frame, {0, 2 / 8.f, 1 / 10.f, 3 / 8.f}},
        {"a texel just below the frame", {{5, 9, 255}}, frame, {3 / 10.f, 7 / 8.f, 3 / 10.f, 1 / 8.f}},
        {"two texels span the box", {{3, 2, 255}, {7, 6, 90}}, frame, {1 / 10.f, 0, 7 / 10.f, 7 / 8.f}},
        {"a frame at the texture's corner", {{0, 0, 255}}, {0, 0, 10, 8}, {0, 0, 2 / 10.f, 2 / 8.f}},
        {"opposite corners: the whole frame", {{1, 1, 255}, {10, 8, 255}}, frame, {}},
        {"nothing visible", {}, frame, {}},
        {"only texels two away from the frame", {{5, 0, 255}, {11, 9, 255}}, {2, 2, 8, 6}, {}},
        {"a frame off whole texels", {{5, 4, 255}}, {1.5f, 1, 10, 8}, {}},
        {"a frame past the texture", {{5, 4, 255}}, {4, 4, 10, 8}, {}},
    };
    for (const Case& c : cases) {
        Image texture = transparent(12, 10);
        for (const auto& t : c.texels) setAlpha(texture, t[0], t[1], uint8_t(t[2]));
        const Rect got = engine::visibleBoxOfFrame(texture, c.frameRect);
        EXPECT_FLOAT_EQ(got.origin.x, c.want.origin.x) << c.name;
        EXPECT_FLOAT_EQ(got.origin.y, c.want.origin.y) << c.name;
        EXPECT_FLOAT_EQ(got.size.width, c.want.size.width) << c.name;
        EXPECT_FLOAT_EQ(got.size.height, c.want.size.height) << c.name;
    }
}

TEST(FrameTrim, AFullyOpaqueFrameIsDrawnWhole) {
    Image texture = transparent(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) setAlpha(texture, x, y, 255);
    EXPECT_EQ(engine::visibleBoxOfFrame(texture, Rect(1, 1, 4, 4)), Rect());
    // A box that saves under a twentieth is not worth it: 39 of 40 columns.
    Image wide = transparent(40, 1);
    for (int x = 0; x < 38; ++x) setAlpha(wide, x, 0, 255);
    EXPECT_EQ(engine::visibleBoxOfFrame(wide, Rect(0, 0, 40, 1)), Rect());
}

}  // namespace
