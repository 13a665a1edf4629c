#pragma once
// Sprites from atlas frames or image files, tinted by their displayed colour; optional nine-slice.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

namespace engine {

class AtlasRoom;

/// A rectangle of a texture, in pixels of the texture (y down).
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels);
    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRectInPixels() const { return rect_; }
    /// Size in design units.
    Size getOriginalSize() const;
    /// The part of the frame that can show anything (across and down, 0..1, y down), where it is
    /// clearly smaller than the whole; a zero rectangle: the whole frame.
    void setVisibleBox(const Rect& box) { visibleBox_ = box; }
    const Rect& getVisibleBox() const { return visibleBox_; }

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> texture_;
    Rect rect_;
    Rect visibleBox_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void reset();
    /// Reads a frame list (plist dictionary form) and its texture; false (one log line) when the
    /// file or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    /// Parses the frame list text; frame name → rectangle in pixels. False on a broken list.
    static bool parseFrameList(const std::string& text, std::map<std::string, Rect>& frames, std::string& textureFile);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasFrame(const std::string& name) const;
    void removeAll();
    /// A small image file (64x64 pixels at most) composed into free room of the first atlas
    /// loaded, so what draws it joins the batches of that atlas's sprites; null when no atlas is
    /// loaded, it has no room, or the image is larger (draw from its own texture then).
    SpriteFrame* getSharedImageFrame(const std::string& file);

private:
    void noteAtlas(Texture2D* texture, std::vector<Rect> frames);
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    RefPtr<Texture2D> atlas_;
    std::shared_ptr<AtlasRoom> room_;
    std::map<std::string, RefPtr<SpriteFrame>> sharedImages_;
};

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& imageFile);
    /// Null when the frame is not in the cache.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);

    bool init() override;
    virtual bool initWithFile(const std::string& imageFile);
    virtual bool initWithSpriteFrameName(const std::string& frameName);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithTexture(Texture2D* texture);

    /// Shows another frame; false (and no change) when it is not in the cache.
    bool setSpriteFrame(const std::string& frameName);
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    Texture2D* getTexture() const;
    /// Nine-slice: the stretchable centre as a normalised rectangle of the frame (x, y, w, h;
    /// y from the top). A zero rectangle switches nine-slice off.
    void setCenterRectNormalized(const Rect& rect);
    const Rect& getCenterRectNormalized() const { return centerRect_; }
    bool isNineSlice() const { return nineSlice_; }
    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }
    void setFlippedX(bool f) { flippedX_ = f; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite() = default;
    RefPtr<SpriteFrame> frame_;
    Rect centerRect_;
    bool nineSlice_ = false;
    bool flippedX_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

/// Appends a (possibly nine-sliced) textured rectangle of `size` design units.
void drawFrame(Renderer& renderer, const AffineTransform& nodeToWorld, SpriteFrame* frame, Size size,
               Color4B color, BlendMode blend, const Rect* centerRectNormalized, bool flippedX = false);

}  // namespace engine
