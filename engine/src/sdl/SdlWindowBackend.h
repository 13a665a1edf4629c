#pragma once
// What draws in a window: our OpenGL ES 2 backend where SDL can make such a context, SDL's own
// renderer where it cannot. Kept free of SDL headers so tests can use it.
#include <memory>
#include <string>

#include "engine/Renderer.h"
#include "engine/Window.h"

struct SDL_Window;

namespace engine {

/// SDL window flags and GL attributes to ask for before the window exists.
unsigned windowFlagsFor(Window::RenderPath path);

/// The backend for a window made with windowFlagsFor(path); logs once which one draws.
std::unique_ptr<RenderBackend> createWindowBackend(SDL_Window* window, Size framePixels, Window::RenderPath path,
                                                   bool vsync, std::string* error);

/// Throws the GL context away and makes a new one, as a phone or a browser does to an app that
/// loses its surface; the backend forgets every handle and uploads again. False when the backend
/// does not draw with GL or no new context could be made.
bool replaceGlContext(RenderBackend* backend, std::string* error);

/// "gles2", "sdl" (SDL's renderer in a window) or "sdl-offscreen".
const char* backendKind(const RenderBackend* backend);
/// The pixels the backend draws into, where the frame sits letterboxed: a window's drawable (which
/// a high-density display makes larger than the window's own size), or the offscreen frame.
Size backendOutputPixels(const RenderBackend* backend);
/// Draw calls of the backend's last render: one a segment on GL, one a run on SDL's renderer.
size_t backendDrawCalls(const RenderBackend* backend);

}  // namespace engine
