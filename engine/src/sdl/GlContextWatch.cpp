#include "sdl/GlContextWatch.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
namespace {

// The selector SDL's video driver in the page uses for its canvas.
constexpr const char* kCanvas = "#canvas";

EM_BOOL onLost(int, const void*, void* watch) {
    static_cast<GlContextWatch*>(watch)->lost();
    // Handled: the browser then offers the context back instead of leaving the canvas dead.
    return EM_TRUE;
}

EM_BOOL onRestored(int, const void*, void* watch) {
    static_cast<GlContextWatch*>(watch)->restored();
    return EM_TRUE;
}

}  // namespace

GlContextWatch::GlContextWatch(std::function<void()> lost, std::function<void()> restored)
    : lost_(std::move(lost)), restored_(std::move(restored)) {
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_FALSE, onLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_FALSE, onRestored);
}

GlContextWatch::~GlContextWatch() {
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, nullptr);
}
#else
GlContextWatch::GlContextWatch(std::function<void()> lost, std::function<void()> restored)
    : lost_(std::move(lost)), restored_(std::move(restored)) {}

GlContextWatch::~GlContextWatch() = default;
#endif

}  // namespace engine
