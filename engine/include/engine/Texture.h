#pragma once
// Textures and the texture cache. Images are decoded on a loader thread; the texture is made and
// the callback run on the main thread (at the start of a frame).
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "engine/Renderer.h"

namespace engine {

class Texture2D : public Ref {
public:
    static Texture2D* createWithImage(Image image);
    ~Texture2D() override;
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// Size in design units (pixels / content scale factor).
    Size getContentSize() const;
    /// The backend handle, created on first use once a backend exists.
    void* getBackendHandle();
    /// The handle for a given backend (made lazily; a handle of another backend is dropped first).
    void* getBackendHandle(RenderBackend* backend);
    /// A backend that goes away calls this first, so no texture keeps a handle it made.
    static void releaseHandlesOf(RenderBackend* backend);
    const Image& getImage() const { return image_; }
    /// Writes pixels over part of the texture (kept image and backend copy); false when the
    /// patch does not lie inside it.
    bool updateRegion(int x, int y, const Image& patch);

private:
    Texture2D() = default;
    Image image_;
    int width_ = 0, height_ = 0;
    void* handle_ = nullptr;
    RenderBackend* handleOwner_ = nullptr;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    static void reset();
    /// Loads (or returns the cached) texture for an asset name; null when it cannot be read.
    Texture2D* addImage(const std::string& file);
    /// Decodes on the loader thread; `callback` runs on the main thread with the texture (or null).
    void addImageAsync(const std::string& file, std::function<void(Texture2D*)> callback);
    /// Blocks until every asynchronous load started so far has been decoded and handed to the
    /// main thread (headless determinism); the callbacks then run at the start of the next frame.
    void waitForPendingLoads();
    Texture2D* getTextureForKey(const std::string& file) const;
    void removeAllTextures();

    TextureCache();
    ~TextureCache();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
