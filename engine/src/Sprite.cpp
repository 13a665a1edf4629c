/*
 * Shows a pixel rectangle of a texture as a node. A SpriteFrame pairs the texture with the
 * rectangle, and creation from a file, a frame name or a whole texture ends in
 * initWithSpriteFrame, so setup happens in one place. Drawing passes the current frame, the
 * content size, the tint and an optional centre rectangle to drawFrame.
 */
#include "engine/Sprite.h"

#include <algorithm>

#include "Drawables.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

// --- SpriteFrame -----------------------------------------------------------------------------

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels) {
    if (!texture) {
        logError("sprite", "a sprite frame needs a texture");
        return nullptr;
    }
    auto* frame = new SpriteFrame();
    frame->texture_ = texture;
    frame->rect_ = rectInPixels;
    frame->autorelease();
    return frame;
}

// Pixels divided by the content scale: 200 pixels at scale 2 measure 100. A scale that is zero,
// negative or NaN counts as 1.
Size SpriteFrame::getOriginalSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    if (!(scale > 0)) scale = 1;
    return {rect_.size.width / scale, rect_.size.height / scale};
}

// --- Sprite ----------------------------------------------------------------------------------

Sprite* Sprite::create() { return createAndInit(new Sprite()); }

namespace {

// The two-step creation for the initWith... family.
template <typename Init, typename Arg>
Sprite* createWith(Sprite* s, Init init, const Arg& arg) {
    if ((s->*init)(arg)) {
        s->autorelease();
        return s;
    }
    // A sprite whose init failed was not handed to the autorelease pool, so it is deleted
    // directly.
    delete s;
    return nullptr;
}

}  // namespace

Sprite* Sprite::create(const std::string& imageFile) {
    return createWith(new Sprite(), &Sprite::initWithFile, imageFile);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return createWith(new Sprite(), &Sprite::initWithSpriteFrameName, frameName);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWith(new Sprite(), &Sprite::initWithSpriteFrame, frame);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWith(new Sprite(), &Sprite::initWithTexture, texture);
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& imageFile) {
    Texture2D* texture = TextureCache::getInstance()->addImage(imageFile);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        logWarning("sprite", "no sprite frame named '" + frameName + "'");
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    // Qualified: subclasses override init() and call the initWith... family from it.
    if (!frame || !Sprite::init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    // Wraps the whole texture in a frame, so size and drawing work as they do for a frame from an
    // atlas.
    return initWithSpriteFrame(
        SpriteFrame::create(texture, Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                          static_cast<float>(texture->getPixelsHigh()))));
}

// An unknown name leaves the current frame and size as they were.
bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        logWarning("sprite", "no sprite frame named '" + frameName + "'");
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        logWarning("sprite", "setSpriteFrame with a null frame ignored");
        return;
    }
    frame_ = frame;
    // A nine-slice keeps the size it was given; a plain sprite shows its frame at its own size.
    if (!nineSlice_) setContentSize(frame->getOriginalSize());
}

Texture2D* Sprite::getTexture() const {
    return frame_ ? frame_->getTexture() : nullptr;
}

// The rectangle is in fractions of the frame, not pixels, and a default Rect switches nine-slicing
// off. Switching it off leaves the content size alone; the next setSpriteFrame sets it from the
// frame again.
void Sprite::setCenterRectNormalized(const Rect& rect) {
    if (rect == Rect()) {
        nineSlice_ = false;
        centerRect_ = Rect();
        return;
    }
    // Non-finite values become 0, so infinity does not end up as 1.
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::min(1.0f, std::max(0.0f, v)) : 0.0f; };
    float x = clamp01(rect.origin.x), y = clamp01(rect.origin.y);
    // Cut to the room left beyond the origin: x 0.75 with width 0.5 leaves a width of 0.25.
    float w = std::min(clamp01(rect.size.width), 1 - x), h = std::min(clamp01(rect.size.height), 1 - y);
    Rect clamped(x, y, w, h);
    if (!(clamped == rect))
        logWarning("sprite", format("centre rectangle (%g, %g, %g, %g) clamped into the frame", rect.origin.x,
                                    rect.origin.y, rect.size.width, rect.size.height));
    centerRect_ = clamped;
    nineSlice_ = true;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // A sprite from the plain create() has no frame and draws nothing until it is given one.
    if (!frame_) return;
    // The content size is passed, not the frame's own, so resizing the node after choosing a frame
    // stretches the picture.
    drawFrame(renderer, nodeToWorld, frame_.get(), contentSize_,
              tintColor(displayedColor_, displayedOpacity_, blend_), blend_,
              nineSlice_ ? &centerRect_ : nullptr, flippedX_);
}

}  // namespace engine
