// Transforms, conversions and bounding boxes of the scene graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "support/HeadlessFixture.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// Checks how nodes map points and boxes between their own space, their parent's and the world.
// Tests describe a node as a Pose, turn it into a real node with makeNode and compare results with
// hand-computed values through expectNear and expectRect. This shared tolerance absorbs the float
// error of sines, cosines and matrix inversion. Later tests link nodes into chains, then cover
// scenes, layers and positions given as a fraction of the parent's size.
constexpr float kTol = 1e-3f;

// The case tables fill this by position, so the order of the fields matters: inserting one in the
// middle would silently shift the values of the tables. Trailing fields left out keep an unscaled,
// unturned, unskewed node. Angles are in degrees.
struct Pose {
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    float skewX = 0, skewY = 0;
    bool ignoreAnchor = false;
};

Node* makeNode(const Pose& p) {
    Node* n = Node::create();
    n->setContentSize(p.size);
    n->setAnchorPoint(p.anchor);
    n->setPosition(p.position);
    n->setScale(p.scaleX, p.scaleY);
    n->setRotation(p.rotation);
    n->setSkewX(p.skewX);
    n->setSkewY(p.skewY);
    n->setIgnoreAnchorPointForPosition(p.ignoreAnchor);
    return n;
}

void expectNear(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
}

void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, kTol) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, kTol) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, kTol) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, kTol) << what;
}

class NodeGeometryTest : public testsupport::HeadlessFixture {};

TEST_F(NodeGeometryTest, NodeToParentMapsPointsAsPositionRotationSkewScaleAndAnchorSay) {
    struct Case {
        const char* what;
        Pose pose;
        Vec2 local;
        Vec2 expected;
    };
    // Points are taken relative to the anchor, scaled, turned clockwise, then moved to the
    // position. For the turn about the anchor, (100, 25) lies (50, 0) from the anchor point (50,
    // 25), becomes (0, -50) and lands at (200, 250). In the last case (0, 0) lies (-50, -25) from
    // the anchor, doubles to (-100, -50), and adding back (50, 25) and the position (10, 20) gives
    // (-40, -5).
    const Case cases[] = {
        {"plain offset", {{10, 20}, {0, 0}, {100, 50}}, {0, 0}, {10, 20}},
        {"anchor centres the content on the position", {{200, 300}, {0.5f, 0.5f}, {100, 50}}, {0, 0}, {150, 275}},
        {"the anchor itself sits at the position", {{200, 300}, {0.5f, 0.5f}, {100, 50}}, {50, 25}, {200, 300}},
        {"scale pivots on the anchor", {{0, 0}, {0.5f, 0.5f}, {100, 50}, 2, 2}, {100, 50}, {100, 50}},
        {"x and y scale apart", {{0, 0}, {0, 0}, {10, 10}, 2, 3}, {1, 1}, {2, 3}},
        {"rotation is clockwise: +x turns to -y", {{0, 0}, {0, 0}, {0, 0}, 1, 1, 90}, {10, 0}, {0, -10}},
        {"rotation is clockwise: +y turns to +x", {{0, 0}, {0, 0}, {0, 0}, 1, 1, 90}, {0, 10}, {10, 0}},
        {"rotation pivots on the anchor",
         {{200, 300}, {0.5f, 0.5f}, {100, 50}, 1, 1, 90}, {100, 25}, {200, 250}},
        {"skew x shears x by y", {{0, 0}, {0, 0}, {0, 0}, 1, 1, 0, 45, 0}, {0, 10}, {10, 10}},
        {"skew y shears y by x", {{0, 0}, {0, 0}, {0, 0}, 1, 1, 0, 0, 45}, {10, 0}, {10, 10}},
        {"scale applies before the rotation",
         {{0, 0}, {0, 0}, {0, 0}, 2, 1, 90}, {1, 0}, {0, -2}},
        {"ignoring the anchor puts the origin at the position",
         {{10, 20}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, 0, 0, true}, {0, 0}, {10, 20}},
        {"ignoring the anchor still scales about it",
         {{10, 20}, {0.5f, 0.5f}, {100, 50}, 2, 2, 0, 0, 0, true}, {0, 0}, {-40, -5}},
    };
    for (const Case& c : cases) {
        Node* n = makeNode(c.pose);
        expectNear(n->getNodeToParentTransform().apply(c.local), c.expected, c.what);
    }
}

TEST_F(NodeGeometryTest, NestedNodesComposeTheirTransformsIntoWorldSpace) {
    Node* parent = makeNode({{100, 100}, {0, 0}, {50, 50}, 2, 2});
    Node* child = makeNode({{10, 0}, {0, 0}, {20, 20}, 1, 1, 90});
    parent->addChild(child);
    // (5,0) turns to (0,-5) in the child, lands at (10,-5) in the parent, doubled and moved.
    expectNear(child->convertToWorldSpace({5, 0}), {120, 90}, "world");
    // The inverse mapping has to bring the same world point back to where it started.
    expectNear(child->convertToNodeSpace({120, 90}), {5, 0}, "back to node");
}

TEST_F(NodeGeometryTest, WorldToNodeUndoesNodeToWorldThroughADeepChain) {
    // The three poses mix skew, a mirrored axis, turns beyond 180 degrees and an ignored anchor.
    // No scale is zero, as a flattened node could not be mapped back.
    Node* a = makeNode({{37, -12}, {0.3f, 0.7f}, {80, 40}, 1.5f, 0.75f, 33, 10, -5});
    Node* b = makeNode({{-5, 60}, {1, 0}, {30, 90}, -1, 2, -120, 0, 20});
    Node* c = makeNode({{14, 14}, {0.5f, 0.5f}, {10, 10}, 0.5f, 3, 200, -15, 0, true});
    a->addChild(b);
    b->addChild(c);
    const Vec2 points[] = {{0, 0}, {10, 10}, {-3.5f, 7.25f}, {1000, -250}};
    for (Vec2 p : points) {
        expectNear(c->convertToNodeSpace(c->convertToWorldSpace(p)), p, "node → world → node");
        expectNear(c->convertToWorldSpace(c->convertToNodeSpace(p)), p, "world → node → world");
    }
}

TEST_F(NodeGeometryTest, BoundingBoxIsTheHullOfTheTransformedContentRect) {
    struct Case {
        const char* what;
        Pose pose;
        Rect expected;
    };
    const float h = 70.7107f;  // half the diagonal of a 100 × 100 square
    // A box is reported with its lowest corner as origin and positive sizes, even when the node is
    // mirrored. In the last case 10 x 20 scales to 20 x 20, and the clockwise quarter turn puts it
    // below the position: y from 50 - 20 = 30 to 50, x from 50 to 70.
    const Case cases[] = {
        {"unrotated", {{10, 20}, {0.5f, 0.5f}, {100, 50}}, {-40, -5, 100, 50}},
        {"scaled from the corner", {{10, 10}, {0, 0}, {100, 50}, 2, 3}, {10, 10, 200, 150}},
        {"quarter turn swaps width and height", {{0, 0}, {0.5f, 0.5f}, {100, 50}, 1, 1, 90}, {-25, -50, 50, 100}},
        {"eighth turn of a square", {{0, 0}, {0.5f, 0.5f}, {100, 100}, 1, 1, 45}, {-h, -h, 2 * h, 2 * h}},
        {"mirrored", {{0, 0}, {0, 0}, {100, 50}, -1, 1}, {-100, 0, 100, 50}},
        {"rotated and scaled",
         {{50, 50}, {0, 0}, {10, 20}, 2, 1, 90}, {50, 30, 20, 20}},
    };
    for (const Case& c : cases) expectRect(makeNode(c.pose)->getBoundingBox(), c.expected, c.what);
}

TEST_F(NodeGeometryTest, WorldBoundingBoxIncludesTheAncestors) {
    Node* parent = makeNode({{100, 200}, {0, 0}, {10, 10}, 2, 2});
    Node* child = makeNode({{10, 10}, {0.5f, 0.5f}, {20, 10}, 1, 1, 90});
    parent->addChild(child);
    // The quarter turn makes the 20 x 10 child 10 wide and 20 high around (10, 10), so its corner
    // is (5, 0). The parent doubles that and adds (100, 200), giving (110, 200) and 20 x 40.
    expectRect(child->getBoundingBox(), {5, 0, 10, 20}, "parent space");
    expectRect(child->getWorldBoundingBox(), {110, 200, 20, 40}, "world");
}

TEST_F(NodeGeometryTest, ScenesAndLayersSpanTheVisibleSizeFromTheBottomLeft) {
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    for (Node* n : {static_cast<Node*>(scene), static_cast<Node*>(layer)}) {
        EXPECT_EQ(n->getContentSize(), Size(800, 1423));
        // With the anchor ignored, position (0, 0) places the bottom left corner at the origin;
        // otherwise a centred anchor would shift the box by half its size.
        EXPECT_TRUE(n->isIgnoreAnchorPointForPosition());
        expectRect(n->getWorldBoundingBox(), {0, 0, 800, 1423}, n->getTypeName());
    }
}

TEST_F(NodeGeometryTest, NormalisedPositionFollowsTheParentsSize) {
    Node* parent = makeNode({{0, 0}, {0, 0}, {100, 200}});
    Node* child = Node::create();
    // Set while the node has no parent, so the fraction must be remembered and applied on
    // addChild: 0.5 * 100 and 0.25 * 200 both give 50.
    child->setNormalizedPosition({0.5f, 0.25f});
    parent->addChild(child);
    EXPECT_EQ(child->getPosition(), Vec2(50, 50));
    // Resizing the parent alone must move the child, to 0.5 * 300 = 150 and 0.25 * 400 = 100.
    parent->setContentSize({300, 400});
    EXPECT_EQ(child->getPosition(), Vec2(150, 100));
    // An explicit position takes over again.
    child->setPosition(7, 8);
    parent->setContentSize({10, 10});
    EXPECT_EQ(child->getPosition(), Vec2(7, 8));
}

}  // namespace
