/*
 * Measures how far two pictures differ and opens the GL windows that the tests draw in.
 */
#include "PixelCompare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/Window.h"

namespace gltest {

PixelDifference comparePixels(const engine::Image& a, const engine::Image& b, int limit) {
    PixelDifference d;
    d.sameSize = a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size();
    // Pictures of unequal size, or empty ones, return before the loop, which also keeps the
    // divisions below from dividing by zero.
    if (!d.sameSize || a.empty()) return d;
    double sum = 0;
    size_t over = 0;
    const size_t count = size_t(a.width) * size_t(a.height);
    for (size_t i = 0; i < count; ++i) {
        int worst = 0;
        // A pixel counts by its worst channel, alpha included: differences of 2, 0, 5 and 0 count
        // as 5, not 7.
        for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a.pixels[i * 4 + c]) - int(b.pixels[i * 4 + c])));
        d.largest = std::max(d.largest, worst);
        sum += worst;
        // A difference equal to the limit is still within it.
        over += worst > limit;
    }
    d.mean = sum / double(count);
    d.shareOverLimit = double(over) / double(count);
    return d;
}

std::string describe(const PixelDifference& d, int limit) {
    if (!d.sameSize) return "the pictures differ in size";
    char text[128];
    std::snprintf(text, sizeof text, "largest %d, mean %.3f, %.3f %% over %d", d.largest, d.mean,
                  d.shareOverLimit * 100, limit);
    return text;
}

bool glesAvailable(std::string* why) {
    // Without a display there is no point in trying a window. The reason is written through the
    // pointer, so it must not be null.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        *why = "no display (run under xvfb-run)";
        return false;
    }
    // The trial window is destroyed as soon as the comparison is done.
    return glesWindow({16, 16}, why) != nullptr;
}

std::unique_ptr<engine::Window> glesWindow(engine::Size frame, std::string* why) {
    engine::Window::Options options;
    options.framePixels = frame;
    options.renderPath = engine::Window::RenderPath::Gles;
    options.vsync = false;
    return engine::Window::create(options, why);
}

}  // namespace gltest
