#pragma once
// A small dark shape drawn on a stick, a different one for each palette colour, so that players
// who tell some of the colours apart poorly can tell the sticks apart by shape. It turns with its
// stick, so no shape is another one turned by a multiple of 45 degrees.
#include <vector>

#include "engine/Node.h"

class StickMark : public engine::Node {
public:
    static constexpr const char* kName = "colour_mark";
    /// Half the side of the box every shape fits in, in design units (a stick is 24 wide).
    static constexpr float kHalfSize = 9.5f;

    /// Null for the magic stick or a colour outside the palette.
    static StickMark* create(int color);

    /// The shape's triangles, three corners each, in the mark's own units: centred on 0, y along
    /// the stick. Empty for a colour without a mark.
    static std::vector<engine::Vec2> shapeTriangles(int color);

    /// Gives every stick under root the marks the setting asks for (after the switch flipped).
    static void refreshTree(engine::Node* root);
    /// Adds the marks to one stick when the setting is on; a stick of no palette colour gets none.
    static void markStick(engine::Node* stick, int color);

    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override;

protected:
    explicit StickMark(int color) : color_(color) {}

private:
    int color_;
    std::vector<engine::Vec2> triangles_;
};
