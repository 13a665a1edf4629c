/*
 * Keeps a texture as pixels in memory, a file to decode again, or both, and turns it into a
 * backend handle on demand. getBackendHandle uploads the pixels and, when a source file is set,
 * drops them; readImage and ensurePixels bring them back by decoding the file and replaying the
 * overlays. updateRegion forgets the file, so the memory copy becomes the only source, while
 * addOverlay keeps the file and records its patch. Creation, destruction and both kinds of patch
 * advance one global content counter.
 */
#include "engine/Texture.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Every live texture, so a backend that goes away can take back the handles it made before
// a texture's destructor would hand them to a dead backend.
struct LiveTextures {
    std::mutex mutex;
    std::unordered_set<Texture2D*> all;
};

LiveTextures& liveTextures() {
    static LiveTextures* live = new LiveTextures;  // outlives textures destroyed at exit
    return *live;
}

std::atomic<uint64_t> g_contentGeneration{1};

void contentChanged() { g_contentGeneration.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

Texture2D* Texture2D::createWithImage(Image image) {
    if (image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) {
        logError("texture", "cannot make a texture from an empty or inconsistent image");
        return nullptr;
    }
    auto* texture = new Texture2D;
    texture->width_ = image.width;
    texture->height_ = image.height;
    texture->image_ = std::move(image);
    {
        auto& live = liveTextures();
        std::lock_guard lock(live.mutex);
        live.all.insert(texture);
    }
    contentChanged();
    // The caller gets no reference of its own; whoever keeps the texture must hold one, as
    // TextureCache does with RefPtr.
    texture->autorelease();
    return texture;
}

// The lock is held through destroyTexture, so releaseHandlesOf cannot free the same handle
// meanwhile. The mutex is not recursive, so a backend must not create or destroy a Texture2D in
// there.
Texture2D::~Texture2D() {
    auto& live = liveTextures();
    std::lock_guard lock(live.mutex);
    live.all.erase(this);
    if (handle_ && handleOwner_) handleOwner_->destroyTexture(handle_);
    contentChanged();
}

uint64_t Texture2D::contentGeneration() { return g_contentGeneration.load(std::memory_order_relaxed); }

// Writes `out` only on success. Pixels in memory win over the file, because they already contain
// each overlay and region patch.
bool Texture2D::readImage(Image& out) const {
    if (!image_.empty()) {
        out = image_;
        return true;
    }
    if (sourceFile_.empty()) return false;
    Image decoded;
    if (!decodeImageFile(sourceFile_, decoded)) return false;
    // The overlays were checked against the old size; pasted into a smaller image they would run
    // past its buffer.
    if (decoded.width != width_ || decoded.height != height_) {
        logError("texture", format("'%s' is %dx%d now, not %dx%d as when it was loaded", sourceFile_.c_str(),
                                   decoded.width, decoded.height, width_, height_));
        return false;
    }
    for (const Overlay& overlay : overlays_) paste(decoded, overlay.x, overlay.y, overlay.image);
    out = std::move(decoded);
    return true;
}

// Checks no bounds: callers must have made sure that the patch fits. In a 10 pixel wide image, row
// 1 of a patch at (3, 2) starts at pixel (2 + 1) * 10 + 3 = 33, byte 132.
void Texture2D::paste(Image& into, int x, int y, const Image& patch) {
    const size_t row = size_t(patch.width) * 4;
    for (int r = 0; r < patch.height; ++r)
        std::copy_n(&patch.pixels[size_t(r) * row], row, &into.pixels[(size_t(y + r) * size_t(into.width) + size_t(x)) * 4]);
}

bool Texture2D::addOverlay(int x, int y, Image image) {
    // Subtracting from the texture's size cannot overflow as x + width could: at x = 200 in a 256
    // wide texture, up to 56 columns fit.
    if (image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4 || x < 0 || y < 0 ||
        image.width > width_ - x || image.height > height_ - y) {
        logError("texture", format("cannot lay a %dx%d image at (%d, %d) over a %dx%d texture", image.width,
                                   image.height, x, y, width_, height_));
        return false;
    }
    if (!image_.empty()) paste(image_, x, y, image);
    // When the backend cannot patch, the handle is dropped and the next getBackendHandle makes it
    // again with the overlay included.
    if (handle_ && handleOwner_ && !handleOwner_->updateTexture(handle_, x, y, image)) {
        handleOwner_->destroyTexture(handle_);
        handle_ = nullptr;
        handleOwner_ = nullptr;
    }
    // Moved last, since the steps above still read the image. The list keeps call order, so a
    // replay lets later overlays cover earlier ones.
    overlays_.push_back({x, y, std::move(image)});
    contentChanged();
    return true;
}

bool Texture2D::ensurePixels() {
    if (!image_.empty()) return true;
    Image decoded;
    if (!readImage(decoded)) return false;
    image_ = std::move(decoded);
    return true;
}

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    // Written this way round so that NaN falls back to 1 as well as zero and negatives.
    if (!(scale > 0)) scale = 1;
    return {float(width_) / scale, float(height_) / scale};
}

void* Texture2D::getBackendHandle() { return getBackendHandle(Director::getInstance()->getRenderBackend()); }

// A texture has one handle at a time: asking for another backend destroys the first one's. After a
// failure handle_ stays null, so the next call tries again.
void* Texture2D::getBackendHandle(RenderBackend* backend) {
    if (!backend) return nullptr;
    if (handle_ && handleOwner_ == backend) return handle_;
    if (handle_ && handleOwner_) handleOwner_->destroyTexture(handle_);
    handle_ = nullptr;
    handleOwner_ = nullptr;
    if (!ensurePixels()) return nullptr;
    handle_ = backend->createTexture(image_);
    handleOwner_ = handle_ ? backend : nullptr;
    // The backend holds the pixels now; the file brings them back when they are needed again.
    if (handle_ && !sourceFile_.empty()) image_ = Image{};
    return handle_;
}

bool Texture2D::updateRegion(int x, int y, const Image& patch) {
    if (patch.empty() || patch.pixels.size() != size_t(patch.width) * size_t(patch.height) * 4 || x < 0 || y < 0 ||
        patch.width > width_ - x || patch.height > height_ - y) {
        logError("texture", format("cannot write a %dx%d patch at (%d, %d) of a %dx%d texture", patch.width,
                                   patch.height, x, y, width_, height_));
        return false;
    }
    // Must come before the file is forgotten. The pixels it brings back already include the
    // overlays.
    if (!ensurePixels()) {
        logError("texture", "cannot patch a texture whose pixels cannot be read again");
        return false;
    }
    // The file no longer holds these pixels.
    sourceFile_.clear();
    contentChanged();
    paste(image_, x, y, patch);
    // A backend that cannot patch makes the whole texture again from the kept image.
    if (handle_ && handleOwner_ && !handleOwner_->updateTexture(handle_, x, y, patch)) {
        handleOwner_->destroyTexture(handle_);
        handle_ = nullptr;
        handleOwner_ = nullptr;
    }
    return true;
}

// The textures live on without a handle, and getBackendHandle makes a new one when next asked.
void Texture2D::releaseHandlesOf(RenderBackend* backend) {
    if (!backend) return;
    auto& live = liveTextures();
    std::lock_guard lock(live.mutex);
    for (Texture2D* texture : live.all) {
        if (texture->handleOwner_ != backend) continue;
        if (texture->handle_) backend->destroyTexture(texture->handle_);
        texture->handle_ = nullptr;
        texture->handleOwner_ = nullptr;
    }
}

}  // namespace engine
