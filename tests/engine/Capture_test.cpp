// Headless rasterising on demand and screen captures through an offscreen window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color4B;
using engine::Director;
using engine::Image;

// Ignores alpha. With the default tolerance, 230 matches 232 but not 233.
bool near(Color4B a, Color4B b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string describe(Color4B c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// What the callback reported. Counting the calls shows a missing call as well as a repeated one.
struct Capture {
    int calls = 0;
    bool success = false;
    std::string path;
};

class CaptureTest : public testsupport::HeadlessFixture {
protected:
    // 72x128 keeps the software rasteriser quick; 0.09 pixels a unit, visible 800 x 1423.
    testsupport::HeadlessOptions options() const override {
        testsupport::HeadlessOptions o;
        o.frame = {72, 128};
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        std::string error;
        window_ = engine::Window::create({true, {72, 128}, "capture"}, &error);
        ASSERT_TRUE(window_) << error;
        Director::getInstance()->setRenderBackend(window_->getBackend());
        scene_ = engine::Scene::create();
        // Bottom-left quarter orange, top-right quarter teal, the rest black.
        scene_->addChild(engine::LayerColor::create({230, 120, 20, 255}, 400, 711.5f));
        // 400 units are 36 pixels and 711.5 units about 64, so each layer fills a quarter of the
        // 72x128 picture.
        auto* teal = engine::LayerColor::create({20, 160, 150, 255}, 400, 711.5f);
        teal->setPosition({400, 711.5f});
        scene_->addChild(teal);
        runScene(scene_);
    }
    void TearDown() override {
        // Closing the window detaches its backend from the director, so it goes before the base
        // fixture takes the engine down.
        window_.reset();
        HeadlessFixture::TearDown();
    }
    Image readBack() {
        Image image;
        // ASSERT works only in void functions, so a failed read is recorded and the test goes on.
        EXPECT_TRUE(window_->getBackend()->readPixels(image));
        return image;
    }
    Capture capture(const std::string& path) {
        Capture result;
        // The callback refers to the local result, so this relies on captureScreen calling it
        // before returning; otherwise calls would still be 0 here.
        Director::getInstance()->captureScreen(path, [&](bool ok, const std::string& p) {
            ++result.calls;
            result.success = ok;
            result.path = p;
        });
        return result;
    }
    std::unique_ptr<engine::Window> window_;
    engine::Scene* scene_ = nullptr;
};

// The scene is already running after SetUp, yet the pixels stay black until rasterize is called.
TEST_F(CaptureTest, HeadlessFramesDoNotRasteriseUntilAsked) {
    const Image before = readBack();
    EXPECT_TRUE(near(before.pixel(10, 120), {0, 0, 0, 255})) << "nothing drawn yet: " << describe(before.pixel(10, 120));
    ASSERT_TRUE(Director::getInstance()->rasterize());
    const Image image = readBack();
    struct Probe {
        int x, y;
        Color4B want;
    };
    // Pixel rows count from the top while scene units count from the bottom, so y = 120 falls in
    // the lower half: (10, 120) is orange and (60, 10) teal. The other two probes hit the
    // uncovered quarters.
    const Probe probes[] = {{10, 120, {230, 120, 20, 255}}, {60, 10, {20, 160, 150, 255}},
                            {10, 10, {0, 0, 0, 255}},      {60, 120, {0, 0, 0, 255}}};
    for (const Probe& p : probes)
        EXPECT_TRUE(near(image.pixel(p.x, p.y), p.want)) << p.x << "," << p.y << ": " << describe(image.pixel(p.x, p.y));
}

TEST_F(CaptureTest, RasteriseDrawsTheSceneAsItIsNow) {
    ASSERT_TRUE(Director::getInstance()->rasterize());
    // Changed after the last frame: the picture must show it without another frame.
    scene_->removeAllChildren();
    // The same pixel was orange in the first picture, so a stale one would fail the check below.
    scene_->addChild(engine::LayerColor::create({0, 0, 255, 255}));
    ASSERT_TRUE(Director::getInstance()->rasterize());
    EXPECT_TRUE(near(readBack().pixel(10, 120), {0, 0, 255, 255})) << describe(readBack().pixel(10, 120));
}

// Nothing is rasterised beforehand, so the capture itself has to draw the scene.
TEST_F(CaptureTest, CaptureWritesAPngOfTheDrawnPixelsAndCallsBackOnce) {
    const std::string path = dataDir() + "shot.png";
    const Capture result = capture(path);
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.path, path);
    Image file;
    ASSERT_TRUE(engine::decodeImageFile(path, file));
    EXPECT_EQ(file.width, 72);
    EXPECT_EQ(file.height, 128);
    // PNG is lossless, so the decoded file must equal the backend's pixels exactly, with no
    // tolerance.
    EXPECT_EQ(file.pixels, readBack().pixels);
    EXPECT_TRUE(near(file.pixel(10, 120), {230, 120, 20, 255})) << describe(file.pixel(10, 120));
    // Checked separately because near skips alpha.
    EXPECT_EQ(file.pixel(10, 120).a, 255);
}

TEST_F(CaptureTest, FailedCaptureCallsBackOnceWithFailure) {
    struct Case {
        const char* name;
        bool withBackend;
        std::string path;
    };
    // The first path lies in a folder that does not exist. The second could be written, so there
    // only the missing backend can cause the failure.
    const Case cases[] = {
        {"unwritable folder", true, dataDir() + "missing/dir/shot.png"},
        {"no render backend", false, dataDir() + "shot.png"},
    };
    for (const Case& c : cases) {
        Director::getInstance()->setRenderBackend(c.withBackend ? window_->getBackend() : nullptr);
        // Cleared for each case, so that the single line expected below belongs to this capture: a
        // failure is logged, and only once.
        headless().clearLogLines();
        const Capture result = capture(c.path);
        EXPECT_EQ(result.calls, 1) << c.name;
        EXPECT_FALSE(result.success) << c.name;
        EXPECT_EQ(result.path, c.path) << c.name;
        EXPECT_EQ(logLines().size(), 1u) << c.name;
        EXPECT_FALSE(std::filesystem::exists(c.path)) << c.name;
    }
}

TEST_F(CaptureTest, ClosingTheWindowDetachesItsBackend) {
    window_.reset();
    EXPECT_EQ(Director::getInstance()->getRenderBackend(), nullptr);
    // Frames must still run without a backend, while rasterize reports false.
    runFrames(2);
    EXPECT_FALSE(Director::getInstance()->rasterize());
}

}  // namespace

namespace {

// The plain name is taken, so numbering starts at -2. Each capture then occupies its name, which
// moves the next one to -3 and -4.
TEST_F(CaptureTest, ANewFileCaptureTakesTheFirstFreeNameAndReplacesNothing) {
    const std::string base = dataDir() + "1700000000000";
    {
        // The inner block closes the stream, so the text is in the file before the first capture
        // looks for a free name.
        std::ofstream planted(base + ".png");
        planted << "an earlier picture";
    }
    std::vector<std::string> written;
    for (int i = 0; i < 3; ++i) {
        const Director::CaptureResult r = Director::getInstance()->capturePng(base + ".png", true);
        ASSERT_TRUE(r.ok) << r.error;
        written.push_back(r.path);
    }
    EXPECT_EQ(written, (std::vector<std::string>{base + "-2.png", base + "-3.png", base + "-4.png"}));
    // The planted text is not a PNG, so any overwriting would show here.
    std::ifstream planted(base + ".png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(planted), {}), "an earlier picture");
    Image image;
    // Decoding the last file shows that it holds a real picture, not just a reserved name.
    EXPECT_TRUE(engine::decodeImageFile(base + "-4.png", image));
}

}  // namespace
