/*
 * Keeps a sprite together with its fill settings in one node, starting as a radial fill at zero
 * percent, not reversed.
 */
#pragma once
// A radial progress indicator over a sprite: percentage 0..100 shown clockwise from 12 o'clock.
#include "engine/Sprite.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    void setPercentage(float percent);
    float getPercentage() const { return percentage_; }
    void setReverseDirection(bool r) { reverse_ = r; }
    Sprite* getSprite() const { return sprite_.get(); }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ProgressTimer() = default;
    void describeExtra(JsonWriter& writer) const override;
    // A strong reference: a sprite fresh from create() would otherwise die when the autorelease
    // pool drops its first reference at the end of the frame.
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    bool reverse_ = false;
};

}  // namespace engine
