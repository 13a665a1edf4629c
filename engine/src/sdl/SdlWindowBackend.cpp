/*
 * Chooses and builds what draws in a window, then answers questions about it through the plain
 * backend pointer. windowFlagsFor has to run before the window is made, because SDL reads the GL
 * attributes at that moment. createWindowBackend then tries OpenGL ES 2 and, unless that path was
 * demanded, falls back to SDL's renderer. On the GL path a surface owns the context and is handed
 * to the backend, which is how replaceGlContext later reaches both.
 */
#include "sdl/SdlWindowBackend.h"

#include <SDL.h>

#include <cstring>

#include "engine/Director.h"
#include "engine/Log.h"
#include "gl/GlesRenderBackend.h"
#include "sdl/GlContextWatch.h"
#include "sdl/SdlRenderBackend.h"

namespace engine {
namespace {

// Looks the functions up for the current context, so one must exist first; each new context gets
// its own load. `error` may be null.
bool loadApi(GlesApi& api, std::string* error) {
    std::string missing;
    if (api.load([](const char* name) { return SDL_GL_GetProcAddress(name); }, &missing)) return true;
    if (error) *error = "the GL library has no " + missing;
    return false;
}

// Owns the GL context but only borrows the window, which must outlive it.
class SdlGlesSurface : public GlesSurface {
public:
    SdlGlesSurface(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~SdlGlesSurface() override {
        // The watch goes first: left to member destruction, it would outlive the context deleted
        // below.
        watch_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
    }
    Size drawablePixels() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {float(w), float(h)};
    }
    void swap() override { SDL_GL_SwapWindow(window_); }

    SDL_Window* window() const { return window_; }
    SDL_GLContext context() const { return context_; }
    // Deletes the context it holds before taking the new one, so passing null drops it and leaves
    // the destructor nothing to delete twice.
    void setContext(SDL_GLContext context) {
        if (context_) SDL_GL_DeleteContext(context_);
        context_ = context;
    }

    /// In the page the browser can take the context and give it back empty; the backend then
    /// forgets its GL names, and makes its objects again once the context is back.
    void watchForLoss(GlesRenderBackend* gles) {
        // Both callbacks keep a bare pointer to the backend, so the watch must not outlive it.
        watch_ = std::make_unique<GlContextWatch>(
            [gles] {
                gles->contextLost();
                logWarning("render", "the GL context was lost; nothing is drawn until it is back");
            },
            [gles] {
                std::string why;
                GlesApi api;
                if (!loadApi(api, &why) || !gles->contextRestored(api, &why)) {
                    logError("render", "cannot draw again on the restored GL context: " + why);
                    return;
                }
                logInfo("render", "the GL context is back; textures are loaded again as they are drawn");
                if (Director* director = Director::getInstanceIfExists()) director->requestRedraw();
            });
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    std::unique_ptr<GlContextWatch> watch_;
};

void askForGles2() {
    // SDL keeps these attributes globally until they are changed, so settings from an earlier
    // window are cleared first.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool isGles2(const GlesApi& api) {
    const auto* version = reinterpret_cast<const char*>(api.GetString(GL_VERSION));
    // The prefix is ten characters long, so index 10 is the major version's first digit: "OpenGL
    // ES 3.2" passes, while a desktop string such as "4.6.0" fails the prefix.
    return version && std::strncmp(version, "OpenGL ES ", 10) == 0 && version[10] >= '2';
}

// Answers null with the reason in `why`, which must not be null here. Once the surface exists it
// owns the context, so the early returns after that delete the context too.
std::unique_ptr<GlesRenderBackend> tryGles(SDL_Window* window, Size framePixels, bool vsync, std::string* why) {
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        *why = "the window was made without OpenGL";
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        *why = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
        return nullptr;
    }
    auto surface = std::make_unique<SdlGlesSurface>(window, context);
    GlesApi api;
    if (!loadApi(api, why)) return nullptr;
    if (!isGles2(api)) {
        *why = "the context is not OpenGL ES 2 or later";
        return nullptr;
    }
    // Vsync where the display offers it; the run loop paces frames either way.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    // Taken before the move: the watch needs the finished backend, and the backend needs the
    // surface first.
    SdlGlesSurface* watched = surface.get();
    auto backend = GlesRenderBackend::create(api, std::move(surface), framePixels, why);
    if (backend) watched->watchForLoss(backend.get());
    return backend;
}

}  // namespace

unsigned windowFlagsFor(Window::RenderPath path) {
    if (path == Window::RenderPath::SdlRenderer) return 0;
    askForGles2();
    return SDL_WINDOW_OPENGL;
}

std::unique_ptr<RenderBackend> createWindowBackend(SDL_Window* window, Size framePixels, Window::RenderPath path,
                                                   bool vsync, std::string* error) {
    // Stays as it is only when GL is not tried; a failed tryGles overwrites it, and the log line
    // below gives it as the reason for using SDL's renderer.
    std::string why = "SDL's renderer was asked for";
    if (path != Window::RenderPath::SdlRenderer) {
        if (auto gles = tryGles(window, framePixels, vsync, &why)) {
            logInfo("render", "drawing with OpenGL ES 2 (" + gles->description() + ")");
            return gles;
        }
        if (path == Window::RenderPath::Gles) {
            if (error) *error = "cannot draw with OpenGL ES 2: " + why;
            return nullptr;
        }
    }
    // SDL's renderer sets the GL attributes it wants itself.
    SDL_GL_ResetAttributes();
    auto sdl = SdlRenderBackend::createForWindow(window, framePixels, error, vsync);
    if (sdl) logInfo("render", "drawing with SDL's " + sdl->rendererName() + " renderer (" + why + ")");
    return sdl;
}

bool replaceGlContext(RenderBackend* backend, std::string* error) {
    auto* gles = dynamic_cast<GlesRenderBackend*>(backend);
    auto* surface = gles ? dynamic_cast<SdlGlesSurface*>(gles->surface()) : nullptr;
    if (!surface) {
        if (error) *error = "the backend does not draw with OpenGL ES";
        return false;
    }
    // The backend lets go of its GL state before the old context is deleted. If no new one can be
    // made, the surface holds null and the backend stays in its lost state.
    gles->contextLost();
    surface->setContext(nullptr);
    SDL_GLContext context = SDL_GL_CreateContext(surface->window());
    if (!context) {
        if (error) *error = std::string("no new OpenGL ES 2 context: ") + SDL_GetError();
        return false;
    }
    surface->setContext(context);
    GlesApi api;
    if (!loadApi(api, error) || !gles->contextRestored(api, error)) return false;
    if (Director* director = Director::getInstanceIfExists()) director->requestRedraw();
    return true;
}

// A dynamic_cast of null gives null, so a missing backend answers "none" here, and a default Size
// and 0 in the two queries below.
const char* backendKind(const RenderBackend* backend) {
    if (dynamic_cast<const GlesRenderBackend*>(backend)) return "gles2";
    if (auto* sdl = dynamic_cast<const SdlRenderBackend*>(backend)) return sdl->isOffscreen() ? "sdl-offscreen" : "sdl";
    return "none";
}

Size backendOutputPixels(const RenderBackend* backend) {
    if (auto* gles = dynamic_cast<const GlesRenderBackend*>(backend)) return gles->surface()->drawablePixels();
    if (auto* sdl = dynamic_cast<const SdlRenderBackend*>(backend)) return sdl->outputPixels();
    return {};
}

size_t backendDrawCalls(const RenderBackend* backend) {
    if (auto* gles = dynamic_cast<const GlesRenderBackend*>(backend)) return gles->getLastDrawCallCount();
    if (auto* sdl = dynamic_cast<const SdlRenderBackend*>(backend)) return sdl->getLastDrawCallCount();
    return 0;
}

}  // namespace engine
