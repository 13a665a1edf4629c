// Nine-slices stretched across a whole frame: the software rasteriser draws them (it crashed on
// large textured triangles), with no gaps where their cells meet, and their cuts stay on a grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "DrawFixture.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Window.h"
#include "support/HeadlessFixture.h"

using namespace engine;
using drawtest::colorNear;
using drawtest::solidTexture;

namespace {

constexpr Color4B kTeal{20, 160, 150, 255};

// The squat phone frame: 0.96 pixels a unit, visible 800 x 1067.
class LargeNineSliceTest : public testsupport::HeadlessFixture {
protected:
    testsupport::HeadlessOptions options() const override {
        testsupport::HeadlessOptions o;
        o.frame = {768, 1024};
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        Window::Options w;
        w.headless = true;
        w.framePixels = {768, 1024};
        std::string error;
        window_ = Window::create(w, &error);
        ASSERT_TRUE(window_) << error;
        Director::getInstance()->setRenderBackend(window_->getBackend());
        scene_ = Scene::create();
        runScene(scene_);
    }
    void TearDown() override {
        Director::getInstance()->setRenderBackend(nullptr);
        HeadlessFixture::TearDown();
        window_.reset();
    }

    Scene* scene_ = nullptr;
    std::unique_ptr<Window> window_;
};

TEST_F(LargeNineSliceTest, AFullFrameBackdropFromASmallFrameIsDrawnWhole) {
    // An 80-pixel frame far into a large atlas, stretched over the frame as a popup backdrop is;
    // SDL's fault shows only with large texel coordinates.
    SpriteFrame* frame = SpriteFrame::create(solidTexture(1024, 1280, kTeal), Rect(900, 1150, 80, 80));
    Sprite* backdrop = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(backdrop, nullptr);
    backdrop->setCenterRectNormalized(Rect(1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3));
    backdrop->setAnchorPoint({0, 0});
    backdrop->setContentSize(Director::getInstance()->getVisibleSize());
    scene_->addChild(backdrop);
    stepFrame();

    ASSERT_TRUE(Director::getInstance()->rasterize());
    Image image;
    ASSERT_TRUE(window_->getBackend()->readPixels(image));
    int wrong = 0;
    for (int y = 0; y < image.height; y += 3)
        for (int x = 0; x < image.width; x += 3) wrong += !colorNear(image.pixel(x, y), kTeal, 8);
    EXPECT_EQ(wrong, 0);
}

TEST(LargeNineSliceGeometry, LongSlicesAreCutOnOneGridAndKeepTheirEdges) {
    Director::getInstance()->setContentScaleFactor(2);
    // 64-unit frame, caps of 16 units on each side.
    SpriteFrame* frame = SpriteFrame::create(solidTexture(128, 128, kTeal), Rect(0, 0, 128, 128));
    const Rect centre(0.25f, 0.25f, 0.5f, 0.5f);
    const Size sizes[] = {{300, 120}, {800, 1067}, {1600, 2844}, {100000, 50}};
    for (Size size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        Renderer renderer;
        drawFrame(renderer, AffineTransform::identity(), frame, size, kTeal, BlendMode::Alpha, &centre);
        std::set<float> xs, ys;
        for (const Vertex& v : renderer.drawList().vertices()) {
            xs.insert(v.position.x);
            ys.insert(v.position.y);
        }
        // Every vertex sits on one grid: as many vertices as grid crossings.
        EXPECT_EQ(renderer.drawList().vertices().size(), xs.size() * ys.size());
        for (float edge : {0.0f, 16.0f, size.width - 16, size.width}) EXPECT_EQ(xs.count(edge), 1u) << edge;
        for (float edge : {0.0f, 16.0f, size.height - 16, size.height}) EXPECT_EQ(ys.count(edge), 1u) << edge;
        auto longestCell = [](const std::set<float>& lines) {
            float longest = 0, previous = *lines.begin();
            for (float line : lines) longest = std::max(longest, line - previous), previous = line;
            return longest;
        };
        // Short enough for the software rasteriser at up to 2.8 pixels a unit (legs under ~724 px).
        if (size.width < 5000) { EXPECT_LE(longestCell(xs), 256.01f); }
        EXPECT_LE(longestCell(ys), 256.01f);
        EXPECT_EQ(renderer.drawList().drawCallCount(), 1u);
    }
    Director::reset();
}

}  // namespace
