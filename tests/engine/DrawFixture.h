/*
 * Lets a test draw real pixels and check them. The fixture puts a headless window's backend behind
 * the director and runs an empty scene_, to which a test adds nodes, for instance sprites made
 * from solidTexture(). render() then rasterises and reads the frame back, at() picks the pixel
 * under a design point, and colorNear() compares it with some tolerance. The backend has to be set
 * before drawing and taken from the director before the window goes.
 */
#pragma once
// A headless engine that can rasterise: an offscreen SDL frame of 400x640 pixels (half a pixel
// per design unit, design 800x1280) with a running empty scene, plus helpers for pixel checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/Window.h"
#include "support/HeadlessFixture.h"

namespace drawtest {

constexpr float kPixelsPerUnit = 0.5f;
constexpr int kFrameW = 400, kFrameH = 640;

/// A texture of one colour; `w`, `h` in pixels.
inline engine::Texture2D* solidTexture(int w, int h, engine::Color4B c) {
    engine::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * h * 4);
    // Four bytes a pixel in the order r, g, b, a, rows packed without padding.
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = c.r;
        image.pixels[i + 1] = c.g;
        image.pixels[i + 2] = c.b;
        image.pixels[i + 3] = c.a;
    }
    return engine::Texture2D::createWithImage(std::move(image));
}

// Alpha is left out of the comparison, so a wrong alpha passes here unless it also changes the
// blended colour.
inline ::testing::AssertionResult colorNear(engine::Color4B actual, engine::Color4B expected, int tolerance = 6) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure() << "got (" << int(actual.r) << ", " << int(actual.g) << ", "
                                             << int(actual.b) << "), expected (" << int(expected.r) << ", "
                                             << int(expected.g) << ", " << int(expected.b) << ") ±" << tolerance;
    return ::testing::AssertionSuccess();
}

class DrawFixture : public testsupport::HeadlessFixture {
protected:
    testsupport::HeadlessOptions options() const override {
        testsupport::HeadlessOptions o;
        o.frame = {float(kFrameW), float(kFrameH)};
        return o;
    }

    void SetUp() override {
        HeadlessFixture::SetUp();
        engine::Window::Options w;
        w.headless = true;
        w.framePixels = {float(kFrameW), float(kFrameH)};
        std::string error;
        window_ = engine::Window::create(w, &error);
        // A failed ASSERT leaves SetUp at once, so scene_ stays null and no backend is set.
        ASSERT_TRUE(window_) << error;
        engine::Director::getInstance()->setRenderBackend(window_->getBackend());
        scene_ = engine::Scene::create();
        runScene(scene_);
    }

    // The director lets go of the backend first, and the window outlives the base teardown, so
    // nothing torn down there is left with a pointer to a destroyed backend.
    void TearDown() override {
        engine::Director::getInstance()->setRenderBackend(nullptr);
        HeadlessFixture::TearDown();
        window_.reset();
    }

    /// The current frame's pixels.
    engine::Image render() {
        engine::Image image;
        EXPECT_TRUE(engine::Director::getInstance()->rasterize());
        EXPECT_TRUE(window_->getBackend()->readPixels(image));
        return image;
    }

    /// The pixel under a point in design units (y up).
    static engine::Color4B at(const engine::Image& image, engine::Vec2 design) {
        int x = int(design.x * kPixelsPerUnit);
        // Image rows run downwards while design y runs up: (100, 200) gives x = 50 and y = 640 - 1
        // - 100 = 539. The top edge, y = 1280, gives -1, which the clamp below brings back to row
        // 0.
        int y = kFrameH - 1 - int(design.y * kPixelsPerUnit);
        return image.pixel(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
    }

    engine::Scene* scene_ = nullptr;

private:
    std::unique_ptr<engine::Window> window_;
};

}  // namespace drawtest
