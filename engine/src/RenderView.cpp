/*
 * Converts between frame pixels and design units for a view whose design width spans the frame's
 * width. Both setters turn down sizes that are not finite and positive, since recompute divides by
 * the widths, and an accepted size refreshes the scale and visible height that framePixelsToDesign
 * reads.
 */
#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {
namespace {

bool usableSize(Size s) {
    return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0;
}

}  // namespace

RenderView* RenderView::create(const std::string& name, Size framePixels) {
    auto* view = new RenderView();
    view->name_ = name;
    if (!usableSize(framePixels)) {
        logError("view", format("frame size %gx%g is not usable; using 720x1280", framePixels.width,
                                framePixels.height));
        framePixels = {720, 1280};
    }
    view->frameSize_ = framePixels;
    view->recompute();
    view->autorelease();
    return view;
}

void RenderView::setFrameSize(Size pixels) {
    if (!usableSize(pixels)) {
        logError("view", format("frame size %gx%g is not usable; kept the old one", pixels.width, pixels.height));
        return;
    }
    frameSize_ = pixels;
    recompute();
}

// Whatever policy is passed, the design width is kept and the visible height follows the frame's
// shape.
void RenderView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (!usableSize({width, height})) {
        logError("view", format("design resolution %gx%g is not usable; kept the old one", width, height));
        return;
    }
    designSize_ = {width, height};
    recompute();
}

void RenderView::recompute() {
    scale_ = frameSize_.width / designSize_.width;
    // Computed from the integers, not from the rounded scale: 2160 / (1080 / 800) must give
    // 1600, not 1600.0001 rounded up to 1601.
    const double height = static_cast<double>(frameSize_.height) * designSize_.width / frameSize_.width;
    // Fractions round up: a 720x1280 frame with design width 640 gives 1137.78, so 1138.
    visibleSize_ = {designSize_.width, static_cast<float>(std::ceil(height - 1e-6))};
}

// Flips y: pixel row 0 is the top and maps to the full visible height.
Vec2 RenderView::framePixelsToDesign(Vec2 pixels) const {
    const float perUnit = scale_ * zoom_;
    return {pixels.x / perUnit, visibleSize_.height - pixels.y / perUnit};
}

}  // namespace engine
