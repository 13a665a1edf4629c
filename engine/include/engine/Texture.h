#pragma once
// Textures and the texture cache. Images are decoded on a loader thread; the texture is made and
// the callback run on the main thread (at the start of a frame).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    /// A texture loaded from a file lets its pixels go once a backend holds them, and reads the
    /// file again when another backend (or a new GL context) needs them; one made from pixels in
    /// memory keeps them, as nothing else could bring them back.
    void setSourceFile(const std::string& path) { sourceFile_ = path; }
    const std::string& getSourceFile() const { return sourceFile_; }
    /// Whether the pixels are held in memory now.
    bool hasPixelsInMemory() const { return !image_.empty(); }
    /// The pixels: the kept copy, or decoded again from the source file; false when neither.
    bool readImage(Image& out) const;
    /// The kept pixels (empty once let go; see readImage).
    const Image& getImage() const { return image_; }
    /// Writes pixels over part of the texture (kept image and backend copy); false when the
    /// patch does not lie inside it. A patched texture keeps its pixels from then on.
    bool updateRegion(int x, int y, const Image& patch);
    /// Composes a small image over part of the texture and keeps only it, so pixels read again
    /// from the file get it too (the file texture still lets its pixels go); false when the
    /// image does not lie inside.
    bool addOverlay(int x, int y, Image image);
    /// Counts every change to any texture's pixels or to the set of textures, so a frame that
    /// looks the same but samples other pixels is still drawn.
    static uint64_t contentGeneration();

private:
    Texture2D() = default;
    bool ensurePixels();
    struct Overlay {
        int x = 0, y = 0;
        Image image;
    };
    static void paste(Image& into, int x, int y, const Image& patch);
    std::string sourceFile_;
    std::vector<Overlay> overlays_;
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
    /// Off (the page, which has no threads): asynchronous loads decode at the start of the next
    /// frame instead, callbacks as late as with the thread. Read when a cache is created.
    static void setLoaderThreadEnabled(bool enabled);
    Texture2D* getTextureForKey(const std::string& file) const;
    void removeAllTextures();

    TextureCache();
    ~TextureCache();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
