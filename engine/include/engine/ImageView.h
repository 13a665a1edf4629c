#pragma once
// A touchable image widget: nine-slice with cap insets, touch phases and a click. A click is
// reported only when the touch is released over the widget; released elsewhere the touch ends in
// the cancelled phase. No touches while the widget or an ancestor is invisible.
#include <functional>
#include <string>

#include "engine/Events.h"
#include "engine/Sprite.h"

namespace engine {

enum class TextureResType { Local = 0, Plist = 1 };

class ImageView : public Node {
public:
    enum class TouchEventType { Began = 0, Moved = 1, Ended = 2, Canceled = 3 };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static ImageView* create();
    static ImageView* create(const std::string& image, TextureResType type = TextureResType::Local);
    ~ImageView() override;
    bool init() override;
    virtual bool init(const std::string& image, TextureResType type);

    /// Loads an image file or atlas frame; false (one log line) when it cannot be found.
    bool loadTexture(const std::string& image, TextureResType type = TextureResType::Local);
    /// With nine-slice on, the content size can be set freely and the caps keep their size.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    /// Cap insets in frame pixels: the stretchable centre rectangle (x, y from the top-left).
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }
    /// Whether a world point lies on the widget (its content rectangle).
    virtual bool hitTest(const Vec2& worldPoint) const;
    /// A touch area of at least side × side design units centred on the picture, which keeps its
    /// look; 0 (the default) is the picture alone. Where the areas of two widgets meet, a point
    /// goes to the one whose picture is nearer, and never to one whose picture it is not on
    /// when it lies on another widget's picture.
    void setMinimumTouchSide(float side) { minimumTouchSide_ = side; }
    float getMinimumTouchSide() const { return minimumTouchSide_; }
    /// Whether a touch at this world point is the widget's: on its picture, or in its touch area
    /// and nearer to it than to any other widget that could take it.
    bool isInTouchArea(const Vec2& worldPoint) const;
    bool isHighlighted() const { return highlighted_; }

    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    void setContentSize(const Size& s) override;

protected:
    ImageView();
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    void registerTouchListener();
    /// Touch enabled, running, and it and every ancestor visible.
    bool canTakeTouches() const;
    /// The cap insets as the normalised centre of the current frame.
    Rect centerRectFromInsets() const;

    RefPtr<SpriteFrame> frame_;
    Rect capInsets_;
    bool scale9_ = false;
    bool explicitSize_ = false;  // the owner set a content size
    bool touchEnabled_ = false;
    bool swallow_ = true;
    bool highlighted_ = false;
    float minimumTouchSide_ = 0;
    EventListenerTouchOneByOne* listener_ = nullptr;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
};

}  // namespace engine
