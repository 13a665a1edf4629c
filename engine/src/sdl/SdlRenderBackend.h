#pragma once
// The SDL drawing backend: every DrawBatch becomes one SDL_RenderGeometry call. Kept free of SDL
// headers so tests can inspect it.
#include <memory>
#include <string>
#include <vector>

#include "engine/Letterbox.h"
#include "engine/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class SdlRenderBackend : public RenderBackend {
public:
    /// SDL's software renderer on an offscreen RGBA surface; needs no display.
    static std::unique_ptr<SdlRenderBackend> createOffscreen(Size framePixels, std::string* error);
    /// An accelerated renderer (software when there is none) that keeps the frame letterboxed.
    static std::unique_ptr<SdlRenderBackend> createForWindow(SDL_Window* window, Size framePixels, std::string* error,
                                                             bool vsync = false);
    ~SdlRenderBackend() override;

    void* createTexture(const Image& image) override;
    void destroyTexture(void* handle) override;
    bool updateTexture(void* handle, int x, int y, const Image& image) override;
    void render(const DrawList& list, Size framePixels, float pixelsPerUnit, Color4B clearColor) override;
    void present() override;
    bool readPixels(Image& out) override;

    /// Geometry calls made by the last render.
    size_t getLastDrawCallCount() const { return lastDrawCalls_; }
    bool isOffscreen() const { return surface_ != nullptr; }
    SDL_Renderer* getRenderer() const { return renderer_; }
    /// SDL's name for its driver ("opengl", "software", ...).
    std::string rendererName() const;
    /// The pixels it draws into: the window's drawable, or the offscreen surface.
    Size outputPixels() const;

private:
    SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* surface, Size framePixels);
    bool readViewport(Image& out);
    Letterbox windowLetterbox(Size framePixels) const;
    SDL_Texture* whiteTexel();

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the offscreen target; null for a window
    Size framePixels_;
    size_t lastDrawCalls_ = 0;
    SDL_Texture* whiteTexel_ = nullptr;  // freed with the renderer
    bool loggedTextureFailure_ = false;  // one line, not one per frame
    std::vector<float> xy_;  // reused per render to avoid a per-frame allocation
    std::vector<float> uv_;
};

}  // namespace engine
