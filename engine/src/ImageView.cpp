/*
 * Shows a sprite frame, plain or as a nine-slice, and reports touches on it through callbacks.
 * Loading an image picks the frame and usually sets the content size, which both drawing and
 * hitTest use. The touch listener is made when touches are first enabled, then kept and reused,
 * with registration added or removed as needed. Its callbacks hold a bare this, so the destructor
 * has to cut them off. An accepted press finishes as Ended followed by a click, or as Canceled if
 * it is released outside or the widget can no longer take touches.
 */
#include "engine/ImageView.h"

#include <algorithm>
#include <cmath>

#include "Drawables.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "TouchArea.h"

namespace engine {

// Registered from construction, before init() has run, and unregistered in the destructor, so a
// widget whose init() fails is taken off again as well.
ImageView::ImageView() { registerTouchable(this); }

ImageView* ImageView::create() { return createAndInit(new ImageView()); }

ImageView* ImageView::create(const std::string& image, TextureResType type) {
    auto* view = new ImageView();
    if (view->init(image, type)) {
        view->autorelease();
        return view;
    }
    // Not yet autoreleased at this point, so a direct delete is the right way to drop it.
    delete view;
    return nullptr;
}

ImageView::~ImageView() {
    unregisterTouchable(this);
    if (listener_) {
        // After a director reset there is no dispatcher left to unregister from.
        Director* director = Director::getInstanceIfExists();
        if (director && director->getEventDispatcher() && listener_->isRegistered())
            director->getEventDispatcher()->removeEventListener(listener_);
        // A dispatch in progress may still hold the listener; it must not call back into us.
        listener_->onTouchBegan = nullptr;
        listener_->onTouchMoved = nullptr;
        listener_->onTouchEnded = nullptr;
        listener_->onTouchCancelled = nullptr;
        // Gives back the reference taken with retain() in registerTouchListener.
        listener_->release();
    }
}

bool ImageView::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool ImageView::init(const std::string& image, TextureResType type) {
    // Qualified: subclasses override init() and may call this from it.
    if (!ImageView::init()) return false;
    // A missing image leaves an empty widget that still takes touches (logged by loadTexture).
    if (!image.empty()) loadTexture(image, type);
    return true;
}

bool ImageView::loadTexture(const std::string& image, TextureResType type) {
    SpriteFrame* frame = nullptr;
    if (type == TextureResType::Plist) {
        frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(image);
        if (!frame) logWarning("ui", "no sprite frame named '" + image + "'");
    } else if (Texture2D* texture = TextureCache::getInstance()->addImage(image)) {
        frame = SpriteFrame::create(texture, Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                                  static_cast<float>(texture->getPixelsHigh())));
    }  // else the texture cache has logged the file
    // A failed load changes nothing: the previous frame and size stay in use.
    if (!frame) return false;
    frame_ = frame;
    // A size given by the owner of a nine-slice widget survives a change of image.
    if (!(scale9_ && explicitSize_)) Node::setContentSize(frame->getOriginalSize());
    return true;
}

void ImageView::setScale9Enabled(bool enabled) { scale9_ = enabled; }

void ImageView::setCapInsets(const Rect& insets) { capInsets_ = insets; }

void ImageView::setContentSize(const Size& s) {
    // Marks the size as chosen by the owner. loadTexture calls Node::setContentSize instead, since
    // going through here would make the first image's size count as explicit and stick to a
    // nine-slice widget.
    explicitSize_ = true;
    Node::setContentSize(s);
}

// Gives the stretching centre as fractions of the frame, not pixels: insets (10, 10, 20, 20) on a
// 40 by 40 frame give (0.25, 0.25, 0.5, 0.5). Needs frame_ to be set, which draw checks first.
Rect ImageView::centerRectFromInsets() const {
    const Rect& px = frame_->getRectInPixels();
    if (capInsets_ == Rect() || px.size.width <= 0 || px.size.height <= 0) {
        // No insets given: the middle third stretches, a sensible cut for rounded panels.
        return Rect(1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3);
    }
    // The finite test comes first because NaN would slip through min and max unpredictably; such a
    // value counts as 0.
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::min(1.0f, std::max(0.0f, v)) : 0.0f; };
    float x = clamp01(capInsets_.origin.x / px.size.width);
    float y = clamp01(capInsets_.origin.y / px.size.height);
    // Capped at what is left beyond x, so the centre ends inside the frame: with x at 0.75, a
    // width of 0.5 becomes 0.25.
    float w = std::min(clamp01(capInsets_.size.width / px.size.width), 1 - x);
    float h = std::min(clamp01(capInsets_.size.height / px.size.height), 1 - y);
    return Rect(x, y, w, h);
}

void ImageView::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!frame_) return;
    Rect center;
    if (scale9_) center = centerRectFromInsets();
    drawFrame(renderer, nodeToWorld, frame_.get(), contentSize_,
              tintColor(displayedColor_, displayedOpacity_, BlendMode::Alpha), BlendMode::Alpha,
              scale9_ ? &center : nullptr);
}

// --- touches ---------------------------------------------------------------------------------

void ImageView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (enabled) {
        registerTouchListener();
    } else if (listener_ && listener_->isRegistered()) {
        // Only the registration goes; the listener and its callbacks stay for the next time
        // touches are enabled.
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    }
    if (!enabled) highlighted_ = false;
}

void ImageView::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void ImageView::registerTouchListener() {
    if (!listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        // Our own reference outlives the autorelease and any removal from the dispatcher, so
        // listener_ stays valid until the destructor.
        listener_->retain();
        listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    }
    // Applied on each registration because setSwallowTouches may have been called before there was
    // a listener to tell.
    listener_->setSwallowTouches(swallow_);
    // Both setTouchEnabled and onEnter come through here, so this check keeps the listener from
    // being added twice.
    if (!listener_->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void ImageView::onEnter() {
    Node::onEnter();
    // A clean-up on removal drops the node's listeners; a widget added again must listen again.
    if (touchEnabled_) registerTouchListener();
}

void ImageView::onExit() {
    // A widget taken off while pressed must not come back still highlighted.
    highlighted_ = false;
    Node::onExit();
}

bool ImageView::hitTest(const Vec2& worldPoint) const {
    // Testing in the node's own space lets an upright rectangle do even when the widget is rotated
    // or scaled.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

bool ImageView::canTakeTouches() const { return touchEnabled_ && isRunning() && isVisibleInHierarchy(); }

bool ImageView::onTouchBegan(Touch* touch, Event*) {
    // Returning false declines the touch, with no highlight and no callback.
    if (!canTakeTouches() || !isInTouchArea(touch->getLocation())) return false;
    highlighted_ = true;
    RefPtr<ImageView> keep(this);  // a callback may remove the widget
    if (touchCallback_) touchCallback_(this, TouchEventType::Began);
    return true;
}

void ImageView::onTouchMoved(Touch* touch, Event*) {
    // The highlight follows the finger: sliding off clears it and sliding back restores it. Moved
    // is reported in both cases.
    highlighted_ = isInTouchArea(touch->getLocation());
    RefPtr<ImageView> keep(this);
    if (touchCallback_) touchCallback_(this, TouchEventType::Moved);
}

void ImageView::onTouchEnded(Touch* touch, Event*) {
    // Hidden or switched off while held: the press does not count.
    bool over = canTakeTouches() && isInTouchArea(touch->getLocation());
    // Cleared before the callbacks run, so they already see the widget as released.
    highlighted_ = false;
    RefPtr<ImageView> keep(this);
    if (!over) {
        if (touchCallback_) touchCallback_(this, TouchEventType::Canceled);
        return;
    }
    // Ended comes before the click. The first callback may drop the last outside reference to the
    // widget, and keep holds it alive for the second.
    if (touchCallback_) touchCallback_(this, TouchEventType::Ended);
    if (clickCallback_) clickCallback_(this);
}

void ImageView::onTouchCancelled(Touch*, Event*) {
    highlighted_ = false;
    RefPtr<ImageView> keep(this);
    if (touchCallback_) touchCallback_(this, TouchEventType::Canceled);
}

}  // namespace engine
