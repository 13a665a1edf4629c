// Sprites drawn over only their frames' visible boxes must give exactly the pixels of their whole
// rectangles on the GL backend: every frame of the game's atlas, turned, mirrored, magnified
// (where filtering's reach past the opaque texels shows most) and shrunk as in the game.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "PixelCompare.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Window.h"
#include "sdl/SdlWindowBackend.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color4B;
using engine::Image;
using engine::Size;

constexpr Size kFrame{480, 800};
constexpr Color4B kBackground{90, 110, 130, 255};

engine::AffineTransform placed(float x, float y, float degrees) {
    const float r = degrees * 3.14159265f / 180;
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), x, y};
}

class GlVisibleBoxes : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        std::string why;
        if (!gltest::glesAvailable(&why)) GTEST_SKIP() << "no OpenGL ES 2 context here: " << why;
        window_ = gltest::glesWindow(kFrame, &why);
        ASSERT_TRUE(window_) << why;
        ASSERT_STREQ(engine::backendKind(window_->getBackend()), "gles2");
        ASSERT_TRUE(window_->getBackend()->prefersVisibleBoxes());
    }
    void TearDown() override {
        window_.reset();
        HeadlessFixture::TearDown();
    }
    Image draw(engine::SpriteFrame* frame, bool boxes, const engine::AffineTransform& at, float scale, bool flipped,
               engine::BlendMode blend) {
        engine::Renderer renderer;
        renderer.setDrawsVisibleBoxes(boxes);
        renderer.beginFrame();
        const engine::Rect& px = frame->getRectInPixels();
        // Centred on the transform's origin, as a sprite anchored in its middle.
        const Size size{px.size.width * scale, px.size.height * scale};
        const engine::AffineTransform centred =
            at.concat({1, 0, 0, 1, -size.width / 2, -size.height / 2});
        engine::drawFrame(renderer, centred, frame, size, {230, 200, 120, 220}, blend, nullptr, flipped);
        window_->getBackend()->render(renderer.drawList(), kFrame, 1.0f, kBackground);
        Image image;
        EXPECT_TRUE(window_->getBackend()->readPixels(image));
        return image;
    }
    std::unique_ptr<engine::Window> window_;
};

TEST_F(GlVisibleBoxes, DrawExactlyThePixelsOfTheWholeFrames) {
    const char* plist = "pListFiles/game-assets-1.plist";
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist));
    auto text = engine::FileUtils::getInstance()->readText(plist);
    ASSERT_TRUE(text);
    std::map<std::string, engine::Rect> rects;
    std::string textureFile;
    ASSERT_TRUE(engine::SpriteFrameCache::parseFrameList(*text, rects, textureFile));

    struct Pose {
        float degrees, scale;
        bool flipped;
        engine::BlendMode blend;
    };
    const Pose poses[] = {
        {0, 3.0f, false, engine::BlendMode::Alpha},        // magnified: texels 3 px wide
        {33, 2.5f, true, engine::BlendMode::Alpha},        // turned and mirrored
        {90, 0.45f, false, engine::BlendMode::Alpha},      // the game's size on a 720-wide phone
        {211, 1.7f, false, engine::BlendMode::Additive},   // a burst's blend
    };
    int boxed = 0;
    for (const auto& [name, rect] : rects) {
        engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        ASSERT_TRUE(frame) << name;
        if (frame->getVisibleBox().size.width <= 0) continue;
        ++boxed;
        for (const Pose& pose : poses) {
            SCOPED_TRACE(name + " at " + std::to_string(int(pose.degrees)) + " degrees, x" + std::to_string(pose.scale));
            const engine::AffineTransform at = placed(kFrame.width / 2 + 0.3f, kFrame.height / 2 + 0.7f, pose.degrees);
            const Image whole = draw(frame, false, at, pose.scale, pose.flipped, pose.blend);
            const Image box = draw(frame, true, at, pose.scale, pose.flipped, pose.blend);
            // Other corners interpolate the texture's place with other rounding: a level or two
            // on a rare pixel. A pixel left out, or sampled elsewhere, differs by far more.
            const gltest::PixelDifference d = gltest::comparePixels(whole, box, 0);
            EXPECT_TRUE(d.sameSize);
            EXPECT_LE(d.largest, 2) << gltest::describe(d, 0);
            EXPECT_LT(d.shareOverLimit, 0.001) << gltest::describe(d, 0);
        }
    }
    // The atlas's icons have room around them: most frames must have a box, or nothing was tested.
    EXPECT_GE(boxed, int(rects.size()) / 2) << boxed << " of " << rects.size() << " frames trimmed";
}

}  // namespace
