/*
 * Draws a fading ribbon along the path a node has taken. Each update ages the recorded points,
 * drops the faded ones and appends the node's position once it has moved far enough; visit then
 * turns the points into one triangle list and draws the children over it. Points are kept in the
 * parent's space, oldest first, and both the fading and the texture mapping rely on that order.
 */
#include <algorithm>
#include <cmath>

#include "Drawables.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Renderer.h"

namespace engine {

namespace {
// A long fade on a fast node would otherwise grow the ribbon without bound.
constexpr size_t kMaxPoints = 1024;
}  // namespace

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& textureFile) {
    auto* streak = new MotionStreak();
    if (streak->init(fade, minSeg, stroke, color, textureFile)) {
        streak->autorelease();
        return streak;
    }
    delete streak;
    return nullptr;
}

bool MotionStreak::init(float fade, float minSeg, float stroke, const Color3B& color, const std::string& textureFile) {
    if (!Node::init()) return false;
    // Written as a negated test so that NaN is caught too; fade_ is a divisor in drawRibbon and
    // must stay above zero.
    if (!(fade > 0) || !std::isfinite(fade)) {
        logWarning("streak", format("fade time %g is not positive; using 0.2 s", fade));
        fade = 0.2f;
    }
    if (!(stroke > 0) || !std::isfinite(stroke)) {
        logWarning("streak", format("stroke width %g is not positive; using 1", stroke));
        stroke = 1;
    }
    fade_ = fade;
    minSeg_ = std::isfinite(minSeg) ? std::max(0.0f, minSeg) : 0.0f;
    stroke_ = stroke;
    setColor(color);
    // Without its texture the ribbon is drawn in plain colour (the cache logs the file).
    if (!textureFile.empty()) texture_ = loadEffectTexture(textureFile, area_);
    return true;
}

void MotionStreak::onEnter() {
    Node::onEnter();
    // The flag stays set across an exit without cleanup, so entering again does not schedule a
    // second time.
    if (!updateScheduled_) scheduleUpdate();
}

void MotionStreak::update(float dt) {
    if (!(dt >= 0) || !std::isfinite(dt)) return;
    for (Point& p : points_) p.age += dt;
    // Points are appended in time order, so the faded ones are a prefix.
    auto firstAlive = std::find_if(points_.begin(), points_.end(), [this](const Point& p) { return p.age < fade_; });
    points_.erase(points_.begin(), firstAlive);

    // Compared with the last recorded point, not the last surviving one: a streak at rest fades out.
    const float moved = lastRecorded_.distance(position_);
    // The first update records a point wherever the node is. After that, the test for moved > 0
    // matters when minSeg_ is 0: without it a resting node would add a point each frame.
    if (!hasRecorded_ || (moved >= minSeg_ && moved > 0)) {
        points_.push_back({position_, 0});
        lastRecorded_ = position_;
        hasRecorded_ = true;
        if (points_.size() > kMaxPoints) points_.erase(points_.begin());
    }
}

void MotionStreak::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    // The ribbon takes the parent's transform because its points are already positions in that
    // space; the node's own rotation and scale reach only the children.
    drawRibbon(renderer, parentToWorld);
    if (!children_.empty()) {
        sortChildrenIfNeeded();
        AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
        for (Node* child : children_) child->visit(renderer, toWorld);
    }
}

void MotionStreak::drawRibbon(Renderer& renderer, const AffineTransform& parentToWorld) const {
    const size_t n = points_.size();
    // One point has no direction, and n - 1 is a divisor below.
    if (n < 2) return;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    vertices.reserve(n * 2);
    indices.reserve((n - 1) * 6);
    const float half = stroke_ * 0.5f;
    Vec2 normal(0, half);
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs from its previous neighbour to its next one, which smooths
        // the joints; the two end points use their single neighbour.
        Vec2 dir = points_[std::min(i + 1, n - 1)].pos - points_[i > 0 ? i - 1 : 0].pos;
        float len = dir.length();
        if (len > 0) normal = Vec2(-dir.y / len * half, dir.x / len * half);  // else keep the previous one
        // With a fade of 0.5 s, an age of 0.125 s and an opacity of 200, life is 0.75 and alpha
        // 150.
        float life = std::clamp(1 - points_[i].age / fade_, 0.0f, 1.0f);
        auto alpha = static_cast<uint8_t>(std::lround(life * displayedOpacity_));
        Color4B color(displayedColor_, alpha);
        const float along = static_cast<float>(i) / static_cast<float>(n - 1);  // oldest 0, newest 1
        const float u = area_.u0 + (area_.u1 - area_.u0) * along;
        vertices.push_back({parentToWorld.apply(points_[i].pos + normal), color, u, area_.v0});
        vertices.push_back({parentToWorld.apply(points_[i].pos - normal), color, u, area_.v1});
    }
    // Point i owns vertices 2i and 2i + 1, one on each side, so the first segment gives triangles
    // 0,1,2 and 1,3,2.
    for (int i = 0; i + 1 < static_cast<int>(n); ++i)
        for (int k : {0, 1, 2, 1, 3, 2}) indices.push_back(2 * i + k);
    renderer.drawList().addTriangles(texture_.get(), BlendMode::Alpha, vertices.data(), vertices.size(),
                                     indices.data(), indices.size());
}

}  // namespace engine
