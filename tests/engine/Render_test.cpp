// The SDL backend drawing DrawLists into an offscreen frame, read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "sdl/SdlRenderBackend.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::BlendMode;
using engine::Color4B;
using engine::DrawList;
using engine::Image;
using engine::Size;
using engine::Vertex;

// A small frame: 80 pixels span the 800-unit design width, so a unit is 0.1 pixel.
constexpr Size kFrame{80, 160};
constexpr float kPixelsPerUnit = 0.1f;

// Corners go in as bottom-left, bottom-right, top-left, top-right, in design units with y up. The
// second texture coordinate is 1 at the bottom and 0 at the top, so the first row of an image is
// drawn at the upper edge. Without a texture the quad is plain vertex colour.
void addRect(DrawList& list, float x, float y, float w, float h, Color4B color, BlendMode blend = BlendMode::Alpha,
             engine::Texture2D* texture = nullptr) {
    const Vertex quad[4] = {{{x, y}, color, 0, 1}, {{x + w, y}, color, 1, 1}, {{x, y + h}, color, 0, 0},
                            {{x + w, y + h}, color, 1, 0}};
    list.addQuad(texture, blend, quad);
}

// Alpha is printed nowhere and not compared: two colours that differ in alpha alone pass. The
// tolerance is per channel and absorbs the rounding of blending and filtering.
void expectNear(Color4B actual, Color4B expected, int tolerance, const std::string& where) {
    auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    EXPECT_TRUE(near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b))
        << where << ": got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << "), want ("
        << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ")";
}

// The backend lives inside the headless environment: it is made after the base SetUp and destroyed
// before the base TearDown. If it cannot be made, the fatal assertion in SetUp keeps the test body
// from running with a null backend_.
class SdlRender : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        std::string error;
        backend_ = engine::SdlRenderBackend::createOffscreen(kFrame, &error);
        ASSERT_TRUE(backend_) << error;
    }
    void TearDown() override {
        backend_.reset();
        HeadlessFixture::TearDown();
    }
    // Draws over opaque black, so the expected colours of the callers are blends against zero
    // wherever nothing lies below. A failed read is reported with EXPECT because ASSERT cannot be
    // used in a function that returns a value; the test then goes on with whatever the image
    // holds.
    Image draw(const DrawList& list) {
        backend_->render(list, kFrame, kPixelsPerUnit, Color4B(0, 0, 0, 255));
        Image image;
        EXPECT_TRUE(backend_->readPixels(image));
        return image;
    }
    std::unique_ptr<engine::SdlRenderBackend> backend_;
};

TEST_F(SdlRender, ClearsToTheGivenColourAndReadsTheWholeFrame) {
    backend_->render(DrawList{}, kFrame, kPixelsPerUnit, Color4B(10, 20, 30, 255));
    Image image;
    ASSERT_TRUE(backend_->readPixels(image));
    ASSERT_EQ(image.width, 80);
    ASSERT_EQ(image.height, 160);
    ASSERT_EQ(image.pixels.size(), size_t(80 * 160 * 4));
    // A clear involves no blending or filtering, so the tolerance is 0. The two opposite corners
    // show that the whole frame was cleared.
    expectNear(image.pixel(0, 0), {10, 20, 30, 255}, 0, "top-left");
    expectNear(image.pixel(79, 159), {10, 20, 30, 255}, 0, "bottom-right");
}

// Design units have y up from the bottom-left; pixels have y down from the top-left.
TEST_F(SdlRender, FlipsAndScalesDesignUnitsToPixels) {
    DrawList list;
    addRect(list, 0, 0, 400, 800, {255, 0, 0, 255});       // bottom-left quarter
    addRect(list, 400, 800, 400, 800, {0, 0, 255, 255});   // top-right quarter
    const Image image = draw(list);
    struct Probe {
        int x, y;
        Color4B want;
        const char* where;
    };
    // Probes are pixels. The centre of pixel (10, 150) lies 10.5 pixels from the left and 9.5 from
    // the bottom, which is (105, 95) in units and inside the red quad. That quad covers pixels 0
    // to 39 across and 80 to 159 down, so (39, 81) and (41, 81) sit on either side of its right
    // edge.
    const Probe probes[] = {
        {10, 150, {255, 0, 0, 255}, "bottom-left is red"},
        {70, 10, {0, 0, 255, 255}, "top-right is blue"},
        {10, 10, {0, 0, 0, 255}, "top-left is clear"},
        {70, 150, {0, 0, 0, 255}, "bottom-right is clear"},
        {39, 81, {255, 0, 0, 255}, "red ends at x 40, starts at y 80"},
        {41, 81, {0, 0, 0, 255}, "past the red quad's right edge"},
    };
    for (const Probe& p : probes) expectNear(image.pixel(p.x, p.y), p.want, 2, p.where);
}

// White times the vertex colour is the vertex colour, so a quad with this texture must look like a
// plain one and can share its expected values.
Image whitePixel() {
    Image image;
    image.width = image.height = 1;
    image.pixels = {255, 255, 255, 255};
    return image;
}

TEST_F(SdlRender, BlendsByBatchMode) {
    engine::Texture2D* white = engine::Texture2D::createWithImage(whitePixel());
    ASSERT_TRUE(white);
    struct Case {
        const char* name;
        Color4B below, above;
        BlendMode blend;
        Color4B want;
    };
    // Alpha mixes source * a + below * (1 - a): blue at 128 over red gives 255 * 128 / 255 = 128
    // blue and 255 * 127 / 255 = 127 red. Additive leaves what is below at full strength, and 200
    // + 200 stops at 255.
    const Case cases[] = {
        {"opaque alpha covers", {255, 0, 0, 255}, {0, 0, 255, 255}, BlendMode::Alpha, {0, 0, 255, 255}},
        {"half alpha mixes", {0, 0, 0, 255}, {255, 255, 255, 128}, BlendMode::Alpha, {128, 128, 128, 255}},
        {"half alpha over red", {255, 0, 0, 255}, {0, 0, 255, 128}, BlendMode::Alpha, {127, 0, 128, 255}},
        {"additive adds", {0, 255, 0, 255}, {255, 0, 0, 255}, BlendMode::Additive, {255, 255, 0, 255}},
        {"additive scales by alpha", {0, 0, 0, 255}, {255, 255, 255, 128}, BlendMode::Additive, {128, 128, 128, 255}},
        {"additive saturates", {200, 200, 200, 255}, {200, 0, 0, 255}, BlendMode::Additive, {255, 200, 200, 255}},
    };
    // Plain colour and textured quads take different paths through SDL; both must blend alike.
    for (engine::Texture2D* texture : {static_cast<engine::Texture2D*>(nullptr), white}) {
        for (const Case& c : cases) {
            DrawList list;
            // Both quads span 800 x 1600 units, the whole 80 x 160 frame, so the centre pixel read
            // below is far from any edge. The lower one is opaque and hides the black clear
            // colour.
            addRect(list, 0, 0, 800, 1600, c.below);
            addRect(list, 0, 0, 800, 1600, c.above, c.blend, texture);
            expectNear(draw(list).pixel(40, 80), c.want, 3, std::string(c.name) + (texture ? ", textured" : ", plain"));
        }
    }
}

// 2x2 texels: red, green on top; blue, white below. Sampled at texel centres so linear
// filtering gives the texel itself.
Image checker() {
    Image image;
    image.width = 2;
    image.height = 2;
    image.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return image;
}

TEST_F(SdlRender, TexturesAreModulatedByVertexColour) {
    engine::Texture2D* texture = engine::Texture2D::createWithImage(checker());
    ASSERT_TRUE(texture);
    struct Case {
        const char* name;
        Color4B tint;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    };
    // Each texel is multiplied by the tint, channel by channel. A red tint therefore turns green
    // and blue to black and white to red, and alpha 128 over black halves the texels to 128.
    const Case cases[] = {
        {"white keeps the texels", {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
         {255, 255, 255, 255}},
        {"red tint keeps red only", {255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255},
         {255, 0, 0, 255}},
        {"half opacity over black", {255, 255, 255, 128}, {128, 0, 0, 255}, {0, 128, 0, 255}, {0, 0, 128, 255},
         {128, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        DrawList list;
        addRect(list, 0, 0, 800, 1600, c.tint, BlendMode::Alpha, texture);
        const Image image = draw(list);
        const std::string name = c.name;
        // Each texel is stretched over 40 x 80 pixels, which puts the texel centres at x 20 and 60
        // and y 40 and 120.
        expectNear(image.pixel(20, 40), c.topLeft, 3, name + ", top-left");
        expectNear(image.pixel(60, 40), c.topRight, 3, name + ", top-right");
        expectNear(image.pixel(20, 120), c.bottomLeft, 3, name + ", bottom-left");
        expectNear(image.pixel(60, 120), c.bottomRight, 3, name + ", bottom-right");
    }
}

// SDL blends a call one way, so a batch of alpha and additive runs takes a call a run.
TEST_F(SdlRender, MakesOneGeometryCallPerRunOfOneBlend) {
    // The two textures have the same pixels but are separate objects, and it is the object that
    // decides where a batch ends.
    engine::Texture2D* a = engine::Texture2D::createWithImage(checker());
    engine::Texture2D* b = engine::Texture2D::createWithImage(checker());
    ASSERT_TRUE(a && b);
    DrawList list;
    for (int i = 0; i < 50; ++i) addRect(list, float(i), 0, 10, 10, {255, 255, 255, 255}, BlendMode::Alpha, a);
    addRect(list, 0, 0, 10, 10, {255, 255, 255, 255}, BlendMode::Alpha, b);
    addRect(list, 0, 0, 10, 10, {255, 255, 255, 255}, BlendMode::Additive, b);
    addRect(list, 0, 0, 10, 10, {255, 0, 0, 255});
    addRect(list, 0, 0, 10, 10, {0, 255, 0, 255});
    addRect(list, 0, 0, 10, 10, {255, 255, 255, 255}, BlendMode::Alpha, a);
    // The batches are the 50 quads of a, the two of b, the two plain ones and the last quad of a,
    // which may not join the first batch because drawing order counts. The batch of b holds an
    // alpha and an additive run, which makes five runs.
    ASSERT_EQ(list.batches().size(), 4u);
    ASSERT_EQ(list.runCount(), 5u);
    draw(list);
    EXPECT_EQ(backend_->getLastDrawCallCount(), list.runCount());
    // An empty list must bring the count to 0, so the counter covers the last render and does not
    // add up over several.
    draw(DrawList{});
    EXPECT_EQ(backend_->getLastDrawCallCount(), 0u);
}

TEST_F(SdlRender, ABackendThatGoesAwayTakesBackItsTextureHandles) {
    engine::RefPtr<engine::Texture2D> texture(engine::Texture2D::createWithImage(checker()));
    ASSERT_TRUE(texture);
    // Asking for the handle ties the texture to this backend, so the reset below has something to
    // take back.
    EXPECT_NE(texture->getBackendHandle(backend_.get()), nullptr);
    backend_.reset();
    // The texture outlives the backend: a new one makes a fresh handle and the old one is not
    // destroyed twice (the sanitizer build would see it).
    std::string error;
    backend_ = engine::SdlRenderBackend::createOffscreen(kFrame, &error);
    ASSERT_TRUE(backend_) << error;
    DrawList list;
    addRect(list, 0, 0, 800, 1600, {255, 255, 255, 255}, BlendMode::Alpha, texture.get());
    expectNear(draw(list).pixel(20, 40), {255, 0, 0, 255}, 3, "drawn through the new backend");
}

TEST(SdlRenderFrame, RejectsFramesItCannotMake) {
    // The cases are a zero width, a zero height, a negative width and a width too large to make.
    // Each must return null and also fill in the error text.
    const Size bad[] = {{0, 100}, {100, 0}, {-1, 10}, {100000, 10}};
    for (Size frame : bad) {
        std::string error;
        EXPECT_FALSE(engine::SdlRenderBackend::createOffscreen(frame, &error)) << frame.width << "x" << frame.height;
        EXPECT_FALSE(error.empty());
    }
}

TEST(SdlLetterbox, MatchesSdlLogicalSizeRule) {
    struct Case {
        int outW, outH, frameW, frameH;
        engine::Letterbox want;
    };
    // The scale is the smaller of the two output to frame ratios and the space left over is split
    // evenly. For 1000 x 1000 it is 1000 / 1280 = 0.78125; the width 720 * 0.78125 = 562.5 is cut
    // to 562, and x is (1000 - 562) / 2 = 219.
    const Case cases[] = {
        {720, 1280, 720, 1280, {0, 0, 720, 1280, 1}},
        {1440, 2560, 720, 1280, {0, 0, 1440, 2560, 2}},
        {1440, 1280, 720, 1280, {360, 0, 720, 1280, 1}},   // side bars
        {360, 1280, 720, 1280, {0, 320, 360, 640, 0.5f}},   // bars above and below
        {1000, 1000, 720, 1280, {219, 0, 562, 1000, 0.78125f}},
    };
    for (const Case& c : cases) {
        const engine::Letterbox box = engine::letterboxFor(c.outW, c.outH, c.frameW, c.frameH);
        EXPECT_EQ(box.x, c.want.x) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.y, c.want.y) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.w, c.want.w) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.h, c.want.h) << c.outW << "x" << c.outH;
        EXPECT_FLOAT_EQ(box.scale, c.want.scale) << c.outW << "x" << c.outH;
    }
}

}  // namespace
