/*
 * Draws part of a sprite's frame as a bar or as a clockwise pie, depending on the percentage. The
 * sprite supplies frame, colour and blend mode at each draw, while the size is copied once at
 * initialisation. Both shapes are built as points in the content box and pass through one helper
 * that adds position, colour and texture coordinates, so the image is cut off and not squeezed.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Drawables.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// The point of the rectangle's border hit by a ray from its centre; angle clockwise from up.
Vec2 borderPoint(float angle, float halfW, float halfH) {
    // Sine for x and cosine for y put angle 0 straight up. The nearer side stops the ray: with
    // half sizes 50 and 20, a quarter turn hits (50, 0). A ray nearly parallel to a side gets
    // infinity for it, so the other side decides.
    float dx = std::sin(angle), dy = std::cos(angle);
    float tx = std::fabs(dx) > 1e-6f ? halfW / std::fabs(dx) : INFINITY;
    float ty = std::fabs(dy) > 1e-6f ? halfH / std::fabs(dy) : INFINITY;
    float t = std::min(tx, ty);
    return {dx * t, dy * t};
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    if (timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite) {
        logError("progress", "a progress timer needs a sprite");
        return false;
    }
    if (!Node::init()) return false;
    sprite_ = sprite;
    setAnchorPoint({0.5f, 0.5f});
    // Later changes to the sprite's size are not followed.
    setContentSize(sprite->getContentSize());
    return true;
}

void ProgressTimer::setPercentage(float percent) {
    // std::clamp would let NaN through. Infinity is caught here too and becomes 0, not 100.
    if (!std::isfinite(percent)) percent = 0;
    percentage_ = std::clamp(percent, 0.0f, 100.0f);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!sprite_ || percentage_ <= 0) return;
    SpriteFrame* frame = sprite_->getSpriteFrame();
    if (!frame || !frame->getTexture()) return;
    Texture2D* texture = frame->getTexture();
    const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    const Size size = contentSize_;
    // vertexAt divides by all four of these.
    if (tw <= 0 || th <= 0 || size.width <= 0 || size.height <= 0) return;

    const Rect& px = frame->getRectInPixels();
    const Color4B tint = tintColor(sprite_->getColor(), sprite_->getOpacity(), sprite_->getBlendMode());
    const Color4B color = multiply(tint, Color4B(displayedColor_, displayedOpacity_));
    // Content point → vertex, the frame's UVs spread linearly over the content box.
    auto vertexAt = [&](Vec2 p) {
        // Content y grows upward and t grows downward, so the bottom edge, y = 0, gets t = 1.
        float s = p.x / size.width, t = 1 - p.y / size.height;
        return Vertex{nodeToWorld.apply(p), color, (px.getMinX() + s * px.size.width) / tw,
                      (px.getMinY() + t * px.size.height) / th};
    };

    std::vector<Vertex> vertices;
    std::vector<int> indices;
    if (type_ == Type::Bar) {
        float w = size.width * percentage_ / 100;
        // A reversed bar stays fixed to the right edge: at width 200 and 25 percent it covers 150
        // to 200.
        float x0 = reverse_ ? size.width - w : 0;
        for (Vec2 p : {Vec2(x0, 0), Vec2(x0 + w, 0), Vec2(x0, size.height), Vec2(x0 + w, size.height)})
            vertices.push_back(vertexAt(p));
        indices = {0, 1, 2, 1, 3, 2};
    } else {
        const float hw = size.width / 2, hh = size.height / 2;
        const Vec2 centre(hw, hh);
        const float end = kTwoPi * percentage_ / 100;
        // Border corners in clockwise order from 12 o'clock, with their angles.
        const Vec2 corners[4] = {{hw, hh}, {hw, -hh}, {-hw, -hh}, {-hw, hh}};
        std::vector<Vec2> rim{Vec2(0, hh)};
        for (const Vec2& c : corners) {
            // Swapping the arguments of atan2 measures clockwise from up. Corners on the left come
            // out negative and are shifted by a full turn, so the angles rise in list order.
            float a = std::atan2(c.x, c.y);
            if (a < 0) a += kTwoPi;
            // Only corners the sweep has passed join the rim. In a square at 30 percent the sweep
            // ends at 108 degrees, so just the 45 degree corner is added.
            if (a < end) rim.push_back(c);
        }
        rim.push_back(borderPoint(end, hw, hh));
        // The sweep is computed clockwise and only x is flipped for the reverse. The flip comes
        // before vertexAt, so texture coordinates follow the position and the image itself is not
        // mirrored.
        const float mirror = reverse_ ? -1.0f : 1.0f;
        vertices.push_back(vertexAt(centre));
        for (const Vec2& r : rim) vertices.push_back(vertexAt(centre + Vec2(r.x * mirror, r.y)));
        // A fan around the centre, vertex 0. The 30 percent case has three rim points and gives
        // the triangles 0, 1, 2 and 0, 2, 3.
        for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i) {
            indices.push_back(0);
            indices.push_back(i);
            indices.push_back(i + 1);
        }
    }
    renderer.drawList().addTriangles(texture, sprite_->getBlendMode(), vertices.data(), vertices.size(),
                                     indices.data(), indices.size());
}

void ProgressTimer::describeExtra(JsonWriter& writer) const {
    writer.Key("percentage");
    writer.Double(percentage_);
}

}  // namespace engine
