// Children, draw order, look-ups, misuse guards and cascading opacity and colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreProbes.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "support/HeadlessFixture.h"

using coretest::ProbeNode;
using engine::Color3B;
using engine::Node;

namespace {

// Checks the node tree: child order, drawing order, look-ups, refused adds, and how opacity,
// colour and visibility pass from parent to child. Order is observed in two ways, through the list
// of children with names and through an actual visit with drawOrder. For the latter, probe nodes
// get a pointer to the fixture's journal when created and their names appear there as they are
// drawn. The remaining tests build small trees and query them directly, with no frame being run.
class NodeHierarchyTest : public testsupport::HeadlessFixture {
protected:
    std::vector<std::string> names(const Node* parent) {
        std::vector<std::string> out;
        for (const Node* c : parent->getChildren()) out.push_back(c->getName());
        return out;
    }
    // Empties the journal first, so a second call in the same test reports just its own visit. The
    // result is a copy and stays valid after the next call.
    std::vector<std::string> drawOrder(Node* root) {
        journal.clear();
        engine::Renderer renderer;
        root->visit(renderer, engine::AffineTransform::identity());
        return journal;
    }
    Node* named(const std::string& name) {
        Node* n = Node::create();
        n->setName(name);
        return n;
    }
    std::vector<std::string> journal;
};

TEST_F(NodeHierarchyTest, ChildrenAreOrderedByZThenByArrival) {
    Node* parent = Node::create();
    parent->addChild(named("a"), 0);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 2);
    parent->addChild(named("d"), 0);
    parent->addChild(named("e"), -1);
    // Both nodes with z -1 come first in order of arrival, b then e, followed by a and d with z 0
    // and c with z 2.
    EXPECT_EQ(names(parent), (std::vector<std::string>{"b", "e", "a", "d", "c"}));

    // A z change re-sorts; equal z keeps the order of arrival, not the order of the change.
    parent->getChildByName("c")->setLocalZOrder(0);
    parent->getChildByName("b")->setLocalZOrder(0);
    // With b and c at 0 as well, the four equal nodes fall back to a, b, c, d. Had the order of
    // the changes counted, c would stand before b.
    EXPECT_EQ(names(parent), (std::vector<std::string>{"e", "a", "b", "c", "d"}));
}

TEST_F(NodeHierarchyTest, ParentDrawsAfterItsNegativeChildrenAndBeforeTheRest) {
    ProbeNode* root = ProbeNode::create("root", &journal);
    // The children are added in an order that differs from the expected drawing order, so the
    // result must come from z. A child's whole subtree is drawn at its place, hence front.child
    // right after front.
    ProbeNode* front = ProbeNode::create("front", &journal);
    root->addChild(front, 1);
    root->addChild(ProbeNode::create("back", &journal), -1);
    root->addChild(ProbeNode::create("zero", &journal), 0);
    front->addChild(ProbeNode::create("front.child", &journal), 0);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"back", "root", "zero", "front", "front.child"}));

    // Invisible subtrees are not drawn.
    front->setVisible(false);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"back", "root", "zero"}));
}

TEST_F(NodeHierarchyTest, FindsChildrenByNameAndTagDirectlyOrRecursively) {
    Node* root = Node::create();
    Node* mid = named("mid");
    Node* leaf = named("leaf");
    // The third argument of addChild is the tag, which the look-ups below use.
    root->addChild(mid, 0, 7);
    mid->addChild(leaf, 0, 9);
    EXPECT_EQ(root->getChildByName("mid"), mid);
    EXPECT_EQ(root->getChildByName("leaf"), nullptr) << "direct look-up does not descend";
    EXPECT_EQ(root->findChildByNameRecursive("leaf"), leaf);
    EXPECT_EQ(root->getChildByTag(7), mid);
    EXPECT_EQ(root->getChildByTag(9), nullptr);
    EXPECT_EQ(root->findChildByTagRecursive(9), leaf);
    EXPECT_EQ(root->findChildByNameRecursive("nobody"), nullptr);
    EXPECT_EQ(root->getChildByName<Node>("mid"), mid);

    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    // Removal must clear the link in both directions: the parent's list and the child's parent
    // pointer.
    EXPECT_EQ(mid->getParent(), nullptr);
}

TEST_F(NodeHierarchyTest, BadAddsAreRefusedWithOneLogLine) {
    Node* root = Node::create();
    Node* child = named("child");
    Node* grandchild = named("grandchild");
    root->addChild(child);
    child->addChild(grandchild);
    Node* other = Node::create();

    struct Case {
        const char* what;
        Node* parent;
        Node* child;
    };
    // The last case would close a loop that a visit could never leave. Root has no parent, so a
    // check for an existing parent does not catch it; the ancestors of the new parent have to be
    // considered.
    const Case cases[] = {
        {"null child", root, nullptr},
        {"child that already has a parent", other, grandchild},
        {"itself", child, child},
        {"its own ancestor", grandchild, root},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the single expected line can come from nothing but the add
        // below.
        headless().clearLogLines();
        const size_t before = c.parent->getChildrenCount();
        c.parent->addChild(c.child);
        EXPECT_EQ(c.parent->getChildrenCount(), before) << c.what;
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        // Calling rfind with position 0 tries a match at the very start and nowhere else, so this
        // tests for a prefix.
        EXPECT_EQ(lines[0].rfind("[node] ", 0), 0u) << lines[0];
    }
    // After all four refusals the original links must be intact, with no half-finished change left
    // behind.
    EXPECT_EQ(grandchild->getParent(), child);
    EXPECT_EQ(root->getParent(), nullptr);
}

TEST_F(NodeHierarchyTest, CascadingMultipliesOpacityAndColourOnlyWhenEnabled) {
    struct Case {
        const char* what;
        bool cascade;
        uint8_t parentOpacity, childOpacity, expectedOpacity;
        Color3B parentColor, childColor, expectedColor;
    };
    // In the second case opacity is 128 * 128 / 255 = 64, and the colour is worked out per
    // channel: 255 * 128 / 255 = 128 for red, 128 * 255 / 255 = 128 for green and 0 for blue.
    const Case cases[] = {
        {"off: the child keeps its own", false, 128, 200, 200, {255, 128, 0}, {10, 20, 30}, {10, 20, 30}},
        {"on: own × parent / 255", true, 128, 128, 64, {255, 128, 0}, {128, 255, 255}, {128, 128, 0}},
        {"on with an opaque parent", true, 255, 77, 77, {255, 255, 255}, {1, 2, 3}, {1, 2, 3}},
        {"on with a hidden parent", true, 0, 255, 0, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        Node* child = Node::create();
        Node* grandchild = Node::create();
        parent->addChild(child);
        child->addChild(grandchild);
        parent->setCascadeOpacityEnabled(c.cascade);
        parent->setCascadeColorEnabled(c.cascade);
        child->setOpacity(c.childOpacity);
        child->setColor(c.childColor);
        // The parent's values are set after the child's, so a change in the parent has to reach
        // children already attached.
        parent->setOpacity(c.parentOpacity);
        parent->setColor(c.parentColor);
        EXPECT_EQ(child->getDisplayedOpacity(), c.expectedOpacity) << c.what;
        EXPECT_EQ(child->getDisplayedColor(), c.expectedColor) << c.what;
        // Cascading affects the displayed value; the opacity set on the child itself must stay as
        // it was, or repeated updates would darken it further each time.
        EXPECT_EQ(child->getOpacity(), c.childOpacity) << c.what;
        // The child does not cascade itself, so the grandchild keeps its own values.
        EXPECT_EQ(grandchild->getDisplayedOpacity(), 255) << c.what;
    }
}

TEST_F(NodeHierarchyTest, CascadeFollowsEnablingDisablingAndReparenting) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->setOpacity(128);
    child->setCascadeOpacityEnabled(true);
    child->addChild(grandchild);
    parent->addChild(child);
    // The parent is at 128 but does not cascade yet, so the child still shows its own 255.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    // Turning the flag on must update the subtree at once, without another setOpacity call.
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128) << "passes through a cascading child";

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);

    parent->setCascadeOpacityEnabled(true);
    child->removeFromParentAndCleanup(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 255) << "a removed child no longer inherits";
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
}

TEST_F(NodeHierarchyTest, VisibilityInHierarchyNeedsEveryAncestor) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    EXPECT_TRUE(leaf->isVisibleInHierarchy());
    root->setVisible(false);
    // isVisible reports the node's own flag, which hiding the root leaves alone; the hierarchy
    // query also takes the ancestors into account.
    EXPECT_TRUE(leaf->isVisible());
    EXPECT_FALSE(leaf->isVisibleInHierarchy());
}

TEST_F(NodeHierarchyTest, TheTopmostVisibleNodeOfANameIsTheOneDrawnLast) {
    // Drawn: back (1), root (0), mid (2), mid.child (3), front.back (5), front (4); all but front are "x".
    struct Case {
        std::vector<int> hidden;
        int expected;  // tag, -1 for none
    };
    // With nothing hidden, front.back wins because it is drawn after mid's subtree. Hiding 4
    // removes 5 along with it and leaves 3. Hiding 2 and 4 leaves the root and back, and the root
    // wins since a child with negative z is drawn before its parent.
    const std::vector<Case> cases = {
        {{}, 5},
        {{5}, 3},
        {{4}, 3},     // a hidden node hides its children
        {{3, 4}, 2},
        {{2, 4}, 0},  // the root itself counts
        {{0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.hidden));
        // The tree is rebuilt for each case, so nodes hidden by one case do not stay hidden in the
        // next.
        Node* root = named("x");
        root->setTag(0);
        Node* mid = named("x");
        Node* front = named("other");
        root->addChild(named("x"), -1, 1);
        root->addChild(mid, 0, 2);
        root->addChild(front, 1, 4);
        mid->addChild(named("x"), 0, 3);
        front->addChild(named("x"), -1, 5);
        // Tag 0 is the root itself, which is taken directly; the other tags are looked up beneath
        // it.
        for (int tag : c.hidden) (tag == 0 ? root : root->findChildByTagRecursive(tag))->setVisible(false);

        Node* found = engine::findTopmostVisible(root, "x");
        // No node in the tree has tag -1, so it can stand for a null result.
        EXPECT_EQ(found ? found->getTag() : -1, c.expected);
    }
    EXPECT_EQ(engine::findTopmostVisible(named("x"), "nobody"), nullptr);
    EXPECT_EQ(engine::findTopmostVisible(nullptr, "x"), nullptr);
}

}  // namespace
