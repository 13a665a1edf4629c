/*
 * Puts a small dark shape on each half of a coloured stick, with a different shape for each
 * palette colour. create builds the triangles once, around the origin, and draw shifts them to the
 * node's middle and transforms them to world space. markStick replaces the marks of one stick
 * according to the current setting, and refreshTree does so for every stick below a node. Both
 * recognise marks by kName.
 */
#include "game/board/StickMark.h"

#include <cmath>
#include <numbers>

#include "engine/Renderer.h"
#include "game/board/Stick.h"
#include "game/progress/GameManager.h"

using engine::Vec2;

namespace {

using Shape = std::vector<Vec2>;

// Dark and a little see-through, so it reads on the light and the dark colours alike.
constexpr engine::Color4B kMarkColor{38, 30, 24, 215};
// Two marks on a stick, towards its ends: a cell's sticks cross at its centre.
constexpr float kMarkOffset = 55;

// Two triangles that share the diagonal from a to c, so the corners must be given in order around
// the quad.
void addQuad(Shape& out, Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    out.insert(out.end(), {a, b, c, a, c, d});
}

// A bar of `width` from p to q.
void addBar(Shape& out, Vec2 p, Vec2 q, float width) {
    // n is perpendicular to the bar and half its width long: from (-s, 0) to (s, 0) with width 5.5
    // it is (0, 2.75). The ends must differ, because length is a divisor.
    const float dx = q.x - p.x, dy = q.y - p.y;
    const float length = std::hypot(dx, dy);
    const Vec2 n{-dy / length * width / 2, dx / length * width / 2};
    addQuad(out, {p.x + n.x, p.y + n.y}, {q.x + n.x, q.y + n.y}, {q.x - n.x, q.y - n.y}, {p.x - n.x, p.y - n.y});
}

void addDisc(Shape& out, Vec2 centre, float radius) {
    constexpr int kSegments = 20;
    // A fan of twenty triangles of 18 degrees each, all meeting at the centre, which makes 60
    // points.
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 2 * std::numbers::pi_v<float> * i / kSegments;
        const float a1 = 2 * std::numbers::pi_v<float> * (i + 1) / kSegments;
        out.insert(out.end(), {centre, {centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)},
                               {centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)}});
    }
}

void addRing(Shape& out, float outer, float inner) {
    constexpr int kSegments = 20;
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 2 * std::numbers::pi_v<float> * i / kSegments;
        const float a1 = 2 * std::numbers::pi_v<float> * (i + 1) / kSegments;
        const auto at = [](float r, float a) { return Vec2{r * std::cos(a), r * std::sin(a)}; };
        // Inner, outer, outer, inner walks around the segment, as addQuad needs. Swapping the last
        // two would make the quad cross itself.
        addQuad(out, at(inner, a0), at(outer, a0), at(outer, a1), at(inner, a1));
    }
}

}  // namespace

// Each three consecutive points form one triangle, with coordinates relative to the middle of the
// mark. A colour outside 0..6 gives an empty list, which draw skips.
std::vector<Vec2> StickMark::shapeTriangles(int color) {
    const float s = kHalfSize;
    Shape out;
    switch (color) {
        case 0: addBar(out, {-s, 0}, {s, 0}, 5.5f); break;                         // a bar across
        case 1: addDisc(out, {0, 0}, s * 0.7f); break;                             // a dot
        case 2: addRing(out, s, s * 0.5f); break;                                  // a ring
        case 3: addDisc(out, {0, s * 0.55f}, s * 0.42f);                           // two dots along
                addDisc(out, {0, -s * 0.55f}, s * 0.42f); break;
        case 4: addBar(out, {-s, -s * 0.45f}, {0, s * 0.55f}, 4.0f);               // a chevron
                addBar(out, {0, s * 0.55f}, {s, -s * 0.45f}, 4.0f); break;
        case 5: addBar(out, {-s * 0.8f, -s * 0.8f}, {s * 0.8f, s * 0.8f}, 3.5f);   // a cross
                addBar(out, {-s * 0.8f, s * 0.8f}, {s * 0.8f, -s * 0.8f}, 3.5f); break;
        case 6: out.insert(out.end(), {{0, s}, {-s, -s * 0.8f}, {s, -s * 0.8f}}); break;  // a triangle
        default: break;
    }
    return out;
}

StickMark* StickMark::create(int color) {
    // The magic colour, 100, is refused here too, so a magic stick gets no marks.
    if (color < 0 || color >= Stick::kPaletteSize) return nullptr;
    StickMark* mark = engine::createAndInit(new StickMark(color));
    if (!mark) return nullptr;
    mark->triangles_ = shapeTriangles(color);
    // markStick finds old marks by this name and refreshTree skips children that have it. A mark
    // without it would stay on the stick and gain a duplicate at the next refresh.
    mark->setName(kName);
    mark->setContentSize({2 * kHalfSize, 2 * kHalfSize});
    mark->setAnchorPoint({0.5f, 0.5f});
    return mark;
}

void StickMark::markStick(engine::Node* stick, int color) {
    while (engine::Node* old = stick->getChildByName(kName)) old->removeFromParent();
    // Tested after the old marks are removed, so a refresh with the setting off strips them.
    if (!GameManager::getInstance()->isColourMarksEnabled()) return;
    const engine::Size size = stick->getContentSize();
    // Offsets run along the unrotated stick's height, measured from its middle. The marks are
    // children of the stick, so they turn with it.
    for (float offset : {-kMarkOffset, kMarkOffset}) {
        StickMark* mark = create(color);
        // Leaves a magic stick before its opacity cascading is touched.
        if (!mark) return;
        mark->setPosition(size.width / 2, size.height / 2 + offset);
        stick->addChild(mark);
    }
    // The marks fade and shrink with their stick.
    stick->setCascadeOpacityEnabled(true);
}

void StickMark::refreshTree(engine::Node* root) {
    if (!root) return;
    if (auto* stick = dynamic_cast<Stick*>(root)) markStick(stick, stick->getStickColor());
    // Taken after markStick has run, so the list can include the new marks; the name test below
    // passes over them.
    const std::vector<engine::Node*> children = root->getChildren();
    for (engine::Node* child : children)
        if (child->getName() != kName) refreshTree(child);
}

void StickMark::draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) {
    if (triangles_.empty()) return;
    engine::Color4B color = kMarkColor;
    // The mark's own alpha is scaled by the node's opacity and rounded down: 215 at opacity 128
    // gives 107.
    color.a = static_cast<uint8_t>(color.a * getDisplayedOpacity() / 255);
    // The shape is centred on the node's middle.
    const Vec2 middle{getContentSize().width / 2, getContentSize().height / 2};
    std::vector<engine::Vertex> vertices;
    vertices.reserve(triangles_.size());
    std::vector<int> indices;
    indices.reserve(triangles_.size());
    for (const Vec2& p : triangles_) {
        engine::Vertex v;
        v.position = nodeToWorld.apply({p.x + middle.x, p.y + middle.y});
        v.color = color;
        // Vertices are not shared between triangles, so the indices simply count 0, 1, 2 and so
        // on. The index is taken before the push, while size() is still the new vertex's position.
        indices.push_back(static_cast<int>(vertices.size()));
        vertices.push_back(v);
    }
    renderer.drawList().addTriangles(nullptr, engine::BlendMode::Alpha, vertices.data(), vertices.size(),
                                     indices.data(), indices.size());
}
