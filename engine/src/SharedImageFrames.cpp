// Small images (particle and trail textures) composed into free room of the atlas, so a clear's
// bursts and trails join the batches of the cells they fly over instead of splitting them.
#include <algorithm>

#include "AtlasRoom.h"
#include "Drawables.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace engine {
namespace {

constexpr int kLargestSharedSide = 64;
// Frames are drawn with linear filtering, which reads half a texel past their edges.
constexpr int kMarginAroundFrames = 2;

// The image with a one-pixel border repeating its edges, so filtering at its edge reads itself.
Image withEdgeGutter(const Image& image) {
    Image out;
    out.width = image.width + 2;
    out.height = image.height + 2;
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        const int sy = std::clamp(y - 1, 0, image.height - 1);
        for (int x = 0; x < out.width; ++x) {
            const int sx = std::clamp(x - 1, 0, image.width - 1);
            const size_t from = (size_t(sy) * size_t(image.width) + size_t(sx)) * 4;
            const size_t to = (size_t(y) * size_t(out.width) + size_t(x)) * 4;
            std::copy_n(&image.pixels[from], 4, &out.pixels[to]);
        }
    }
    return out;
}

}  // namespace

void SpriteFrameCache::noteAtlas(Texture2D* texture, std::vector<Rect> frames) {
    if (atlas_ || !texture) return;
    atlas_ = texture;
    room_ = std::make_shared<AtlasRoom>(texture->getPixelsWide(), texture->getPixelsHigh(), std::move(frames),
                                        kMarginAroundFrames);
}

SpriteFrame* SpriteFrameCache::getSharedImageFrame(const std::string& file) {
    if (auto it = sharedImages_.find(file); it != sharedImages_.end()) return it->second.get();
    if (!atlas_ || !room_ || file.empty()) return nullptr;
    Texture2D* own = TextureCache::getInstance()->addImage(file);
    Image image;
    if (!own || own->getPixelsWide() > kLargestSharedSide || own->getPixelsHigh() > kLargestSharedSide ||
        !own->readImage(image))
        return nullptr;
    const std::optional<Vec2> spot = room_->place(image.width + 2, image.height + 2);
    if (!spot || !atlas_->addOverlay(int(spot->x), int(spot->y), withEdgeGutter(image))) return nullptr;
    SpriteFrame* frame =
        SpriteFrame::create(atlas_.get(), Rect(spot->x + 1, spot->y + 1, float(image.width), float(image.height)));
    sharedImages_[file] = frame;
    return frame;
}

Texture2D* loadEffectTexture(const std::string& file, TextureArea& area) {
    area = TextureArea{};
    if (SpriteFrame* shared = SpriteFrameCache::getInstance()->getSharedImageFrame(file)) {
        Texture2D* atlas = shared->getTexture();
        const Rect& r = shared->getRectInPixels();
        const float w = float(atlas->getPixelsWide()), h = float(atlas->getPixelsHigh());
        area = {r.getMinX() / w, r.getMinY() / h, r.getMaxX() / w, r.getMaxY() / h};
        return atlas;
    }
    return TextureCache::getInstance()->addImage(file);
}

}  // namespace engine
