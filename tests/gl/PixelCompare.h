#pragma once
// Two pictures of the same scene, drawn by different backends, told apart within a tolerance:
// rasterisers differ by a level or two of colour and by a pixel's share along edges.
#include <memory>
#include <string>

#include "engine/Renderer.h"
#include "engine/Window.h"

namespace gltest {

struct PixelDifference {
    bool sameSize = false;
    int largest = 0;             // the largest channel difference anywhere
    double mean = 0;             // mean of each pixel's largest channel difference
    double shareOverLimit = 0;   // share of pixels whose largest difference exceeds the limit
};

PixelDifference comparePixels(const engine::Image& a, const engine::Image& b, int limit);

/// "largest 40, mean 0.31, 0.12 % over 24" for a failure message.
std::string describe(const PixelDifference& d, int limit);

/// Whether a display and an OpenGL ES 2 context can be had; *why says what is missing.
bool glesAvailable(std::string* why);

/// A window on our OpenGL ES 2 backend with vsync off, so tests draw as fast as they ask.
std::unique_ptr<engine::Window> glesWindow(engine::Size frame, std::string* why);

}  // namespace gltest
