// The OpenGL ES 2 backend on its own: blend modes, lists past what 16-bit indices reach, a
// replaced context, and textures that let their pixels go.
#include <gtest/gtest.h>

#include <memory>

#include "PixelCompare.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/Window.h"
#include "sdl/SdlRenderBackend.h"
#include "sdl/SdlWindowBackend.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::BlendMode;
using engine::Color4B;
using engine::DrawList;
using engine::Image;
using engine::Size;
using engine::Vertex;

// At 0.1 pixels per unit this frame spans 800 by 1600 units, the size the full-frame rectangles
// below use.
constexpr Size kFrame{80, 160};
constexpr float kPixelsPerUnit = 0.1f;

void addRect(DrawList& list, float x, float y, float w, float h, Color4B color, BlendMode blend = BlendMode::Alpha,
             engine::Texture2D* texture = nullptr, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    // Corners go bottom left, bottom right, top left, top right. World y grows upwards while v
    // grows down the image, so the lower edge takes v1 and the upper edge v0.
    const Vertex quad[4] = {{{x, y}, color, u0, v1}, {{x + w, y}, color, u1, v1}, {{x, y + h}, color, u0, v0},
                            {{x + w, y + h}, color, u1, v0}};
    list.addQuad(texture, blend, quad);
}

// Alpha is left out of the comparison.
bool near(Color4B a, Color4B b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string text(Color4B c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Holds a GL window and an offscreen software renderer of the same frame size, so one draw list
// can go through both and the pictures be compared.
class GlBackend : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        std::string why;
        // Skipping in SetUp keeps the test body from running, but TearDown still runs; its resets
        // do nothing on empty pointers.
        if (!gltest::glesAvailable(&why)) GTEST_SKIP() << "no OpenGL ES 2 context here: " << why;
        window_ = gltest::glesWindow(kFrame, &why);
        ASSERT_TRUE(window_) << why;
        // Makes sure the window really draws with GL, as the tests would otherwise compare some
        // other backend.
        ASSERT_STREQ(engine::backendKind(window_->getBackend()), "gles2");
        software_ = engine::SdlRenderBackend::createOffscreen(kFrame, &why);
        ASSERT_TRUE(software_) << why;
    }
    void TearDown() override {
        // Both renderers go before the base fixture takes down what SetUp built first.
        software_.reset();
        window_.reset();
        HeadlessFixture::TearDown();
    }
    engine::RenderBackend& gl() { return *window_->getBackend(); }
    // Clears to opaque black, draws and reads the picture back. The read uses EXPECT because
    // ASSERT cannot return from a function that yields a value.
    static Image draw(engine::RenderBackend& backend, const DrawList& list) {
        backend.render(list, kFrame, kPixelsPerUnit, Color4B(0, 0, 0, 255));
        Image image;
        EXPECT_TRUE(backend.readPixels(image));
        return image;
    }
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::SdlRenderBackend> software_;
};

Image solid(int w, int h, Color4B c) {
    Image image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b, c.a});
    return image;
}

TEST_F(GlBackend, BlendsEachModeAsTheSoftwareRendererDoes) {
    engine::Texture2D* white = engine::Texture2D::createWithImage(solid(1, 1, {255, 255, 255, 255}));
    ASSERT_TRUE(white);
    struct Case {
        const char* name;
        Color4B below, above;
        BlendMode blend;
        Color4B want;
    };
    // Half alpha over red keeps 255 * (1 - 128/255) = 127 of the red and adds 255 * 128/255 = 128
    // of blue. Premultiplied colours are added unscaled, so blue is given as 128 already, and
    // alpha 0 leaves the background whole.
    const Case cases[] = {
        {"opaque alpha covers", {255, 0, 0, 255}, {0, 0, 255, 255}, BlendMode::Alpha, {0, 0, 255, 255}},
        {"half alpha over red", {255, 0, 0, 255}, {0, 0, 255, 128}, BlendMode::Alpha, {127, 0, 128, 255}},
        {"additive adds", {0, 255, 0, 255}, {255, 0, 0, 255}, BlendMode::Additive, {255, 255, 0, 255}},
        {"additive scales by alpha", {0, 0, 0, 255}, {255, 255, 255, 128}, BlendMode::Additive, {128, 128, 128, 255}},
        {"premultiplied half", {255, 0, 0, 255}, {0, 0, 128, 128}, BlendMode::Premultiplied, {127, 0, 128, 255}},
        {"premultiplied alpha 0 adds", {0, 100, 0, 255}, {100, 0, 0, 0}, BlendMode::Premultiplied, {100, 100, 0, 255}},
    };
    // Multiplying by a white texel changes nothing, so the plain and textured quads must give the
    // same colours.
    for (engine::Texture2D* texture : {static_cast<engine::Texture2D*>(nullptr), white}) {
        for (const Case& c : cases) {
            DrawList list;
            addRect(list, 0, 0, 800, 1600, c.below);
            // Covers pixels 20 to 60 across and 40 to 120 down. Pixel (40, 80) is its middle, and
            // (5, 5) shows the background alone.
            addRect(list, 200, 400, 400, 800, c.above, c.blend, texture);
            const Image image = draw(gl(), list);
            const Color4B got = image.pixel(40, 80);
            EXPECT_TRUE(near(got, c.want, 2)) << c.name << (texture ? " (textured)" : " (plain)") << ": got "
                                              << text(got) << ", want " << text(c.want);
            EXPECT_TRUE(near(image.pixel(5, 5), c.below, 1)) << c.name << ": outside the quad";
        }
    }
}

// 20,000 quads are 80,000 vertices: one batch, drawn in two calls that each index with 16 bits.
TEST_F(GlBackend, ABatchPastSixtyFiveThousandVerticesDrawsWhole) {
    DrawList list;
    constexpr int kColumns = 100, kRows = 200;
    // Colours tell where a quad belongs: column 99 of row 199 gets red 198, green 199 and, as 298
    // is even, blue 0. Quads of 8 units fill the frame, 0.8 pixels to a side.
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            addRect(list, float(column) * 8, float(row) * 8, 8, 8,
                    {uint8_t(column * 2), uint8_t(row), uint8_t((row + column) % 2 ? 255 : 0), 255});
    ASSERT_EQ(list.vertices().size(), size_t(kColumns * kRows * 4));
    ASSERT_EQ(list.batches().size(), 1u);
    const Image image = draw(gl(), list);
    const Image reference = draw(*software_, list);
    // A pixel counts as different when a channel is off by more than 8. Fewer than 1 % of the
    // 12,800 pixels, that is under 128, may be.
    const gltest::PixelDifference d = gltest::comparePixels(image, reference, 8);
    EXPECT_LT(d.shareOverLimit, 0.01) << gltest::describe(d, 8);
    // The last quads drawn, at the top right, made it through.
    EXPECT_TRUE(near(image.pixel(79, 0), {198, 199, 0, 255}, 3)) << text(image.pixel(79, 0));
}

TEST_F(GlBackend, FileTexturesLetTheirPixelsGoAndComeBackAfterTheContextIsReplaced) {
    engine::Texture2D* atlas = engine::TextureCache::getInstance()->addImage("pListFiles/game-assets-1.png");
    ASSERT_TRUE(atlas);
    engine::Texture2D* memory = engine::Texture2D::createWithImage(solid(4, 4, {0, 200, 0, 255}));
    ASSERT_TRUE(memory);
    DrawList list;
    // The atlas fills the lower half of the frame and the in-memory texture the upper half, so
    // pixel (40, 40), counted from the top, shows the green one.
    addRect(list, 0, 0, 800, 800, {255, 255, 255, 255}, BlendMode::Alpha, atlas);
    addRect(list, 0, 800, 800, 800, {255, 255, 255, 255}, BlendMode::Alpha, memory);
    // This first draw hands the textures to the backend, after which the atlas can drop its pixels
    // because its file can supply them again.
    const Image before = draw(gl(), list);
    EXPECT_FALSE(atlas->hasPixelsInMemory()) << "the atlas keeps a copy the backend already holds";
    EXPECT_TRUE(memory->hasPixelsInMemory()) << "nothing could bring these pixels back";

    std::string why;
    // The new context starts without the old textures. The next draw has to bring the atlas back
    // from its file and the green texture from the pixels it kept.
    ASSERT_TRUE(engine::replaceGlContext(&gl(), &why)) << why;
    const Image after = draw(gl(), list);
    const gltest::PixelDifference d = gltest::comparePixels(before, after, 0);
    // Same backend and same list, so not one channel may differ.
    EXPECT_EQ(d.largest, 0) << gltest::describe(d, 0);
    EXPECT_TRUE(near(after.pixel(40, 40), {0, 200, 0, 255}, 1)) << text(after.pixel(40, 40));

    // The software renderer reads the atlas from its file again and draws the same picture.
    const Image software = draw(*software_, list);
    // Two renderers scale the atlas slightly differently, so a channel may be off by up to 24, and
    // by more on under 2 % of the pixels.
    EXPECT_LT(gltest::comparePixels(after, software, 24).shareOverLimit, 0.02);
}

TEST_F(GlBackend, APatchedTextureShowsItsNewPixels) {
    engine::Texture2D* page = engine::Texture2D::createWithImage(solid(8, 8, {0, 0, 0, 255}));
    ASSERT_TRUE(page);
    DrawList list;
    addRect(list, 0, 0, 800, 1600, {255, 255, 255, 255}, BlendMode::Alpha, page);
    // Drawn once before the patch so that the texture is already with the backend. Otherwise the
    // new pixels would simply be part of the first upload.
    draw(gl(), list);
    // Replaces the top four of eight texel rows. A texel row is 20 pixels high, so the change ends
    // at pixel row 80, and rows 10 and 150 lie far enough from it that filtering cannot mix the
    // two colours.
    ASSERT_TRUE(page->updateRegion(0, 0, solid(8, 4, {250, 10, 10, 255})));
    const Image image = draw(gl(), list);
    EXPECT_TRUE(near(image.pixel(40, 10), {250, 10, 10, 255}, 2)) << text(image.pixel(40, 10));
    EXPECT_TRUE(near(image.pixel(40, 150), {0, 0, 0, 255}, 2)) << text(image.pixel(40, 150));
}

}  // namespace
