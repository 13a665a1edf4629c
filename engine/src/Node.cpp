/*
 * Implements the scene tree. A parent retains its children, and hands transforms, displayed
 * opacity and colour, and the enter and exit calls down to them. Adding a child or changing its
 * z-order only marks the list dirty; the sort waits until somebody needs the order, such as visit
 * or a lookup. Timers, actions and listeners live in the director's managers with the node as
 * their target: they are paused while the node is not running and removed by cleanup or the
 * destructor.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace engine {
namespace {

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

uint8_t multiplyChannel(uint8_t own, uint8_t parent) {
    // 255 leaves the other factor unchanged; other products round down, so 128 under 200 gives
    // 100.
    return static_cast<uint8_t>(static_cast<unsigned>(own) * parent / 255u);
}

// Children may add or remove siblings from their lifecycle hooks, so walks go over a held copy.
std::vector<RefPtr<Node>> heldCopy(const std::vector<Node*>& nodes) {
    return std::vector<RefPtr<Node>>(nodes.begin(), nodes.end());
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    // A child may outlive this node if something else retains it, so its parent pointer is cleared
    // before the release. No exit or cleanup hooks run from here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // Nothing may keep calling into a destroyed node.
    if (Director* director = Director::getInstanceIfExists()) {
        if (director->getScheduler()) director->getScheduler()->unscheduleAllForTarget(this);
        if (director->getActionManager()) director->getActionManager()->removeAllActionsFromTarget(this);
        if (director->getEventDispatcher()) director->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

Node* Node::create() { return createAndInit(new Node()); }

bool Node::init() { return true; }

// --- hierarchy -------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    if (!child) {
        logError("node", "addChild: child is null");
        return;
    }
    if (child->parent_) {
        logError("node", "addChild: '" + child->name_ + "' already has a parent");
        return;
    }
    // The walk starts at this node, so it refuses both adding a node to itself and adding one of
    // its ancestors. Either would make a loop in the parent chain, and the walks up that chain
    // would never end.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            logError("node", "addChild: a node cannot be its own child or descendant");
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = z;
    // Breaks ties between equal z-orders, so such children keep the order they were added in. A
    // child that is removed and added again gets a new number and moves behind its equals in the
    // list.
    child->arrivalOrder_ = nextArrival_++;
    children_.push_back(child);
    childrenDirty_ = true;
    // The fraction could not be turned into a position without a parent, or was worked out against
    // an earlier one, so it is applied again to this parent's size.
    if (child->usesNormalizedPosition_) child->setNormalizedPosition(child->normalizedPosition_);
    // Opacity and colour are settled before the enter hooks below, so those already see the
    // inherited values.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) {
        logError("node", "removeChild: child is null");
        return;
    }
    if (child->parent_ != this) return;
    // The hooks below may drop other references to the child, and the release at the end may give
    // up the parent's; this hold keeps the child valid until the method returns.
    RefPtr<Node> hold(child);
    // Exit and cleanup run while parent_ is still set, so the hooks can reach the parent they are
    // leaving.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;  // a hook already took it away
    children_.erase(it);
    child->parent_ = nullptr;
    // With no parent left, the displayed values fall back to the child's own opacity and colour.
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::white());
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> leaving;
    // The list is emptied before any hook runs, so hooks that change children_ do not disturb the
    // loop. A hook that calls removeChild on one of these nodes finds nothing to erase and returns
    // early, which leaves the single release to this loop.
    leaving.swap(children_);
    for (Node* child : leaving) {
        if (child->running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
        child->updateDisplayedOpacity(255);
        child->updateDisplayedColor(Color3B::white());
        child->release();
    }
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // Arrival numbers differ between siblings, so no two children compare equal and the result is
    // fixed even though std::sort is not stable.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->arrivalOrder_ < b->arrivalOrder_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

// Goes through the children in draw order, so of several with the same tag the one with the lowest
// z-order, then the earliest added, is returned.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren())
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren())
        if (child->name_ == name) return child;
    return nullptr;
}

// Depth first: a child's whole subtree is searched before its next sibling, so a match deep under
// the first child wins over a direct child later in the list.
Node* Node::findChildByNameRecursive(const std::string& name) const {
    for (Node* child : getChildren()) {
        if (child->name_ == name) return child;
        if (Node* found = child->findChildByNameRecursive(name)) return found;
    }
    return nullptr;
}

Node* Node::findChildByTagRecursive(int tag) const {
    for (Node* child : getChildren()) {
        if (child->tag_ == tag) return child;
        if (Node* found = child->findChildByTagRecursive(tag)) return found;
    }
    return nullptr;
}

// A hidden node ends the search for its whole subtree. With children at z-orders -1, 0 and 2, the
// order tried is 2, 0, the root itself, then -1.
Node* findTopmostVisible(Node* root, const std::string& name) {
    if (!root || !root->isVisible()) return nullptr;
    // The reverse of the draw order: later children, the node, then the children behind it.
    const std::vector<Node*>& children = root->getChildren();
    size_t behind = 0;
    while (behind < children.size() && children[behind]->getLocalZOrder() < 0) ++behind;
    for (size_t i = children.size(); i > behind; --i)
        if (Node* found = findTopmostVisible(children[i - 1], name)) return found;
    if (root->getName() == name) return root;
    for (size_t i = behind; i > 0; --i)
        if (Node* found = findTopmostVisible(children[i - 1], name)) return found;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    // The arrival number stays as it was, so among children of the new z-order this one is still
    // placed by when it was added.
    if (parent_) parent_->childrenDirty_ = true;
}

// --- geometry --------------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    position_ = p;
    // Otherwise the next change of the parent's size would overwrite this position with the old
    // fraction.
    usesNormalizedPosition_ = false;
}

void Node::setNormalizedPosition(const Vec2& p) {
    normalizedPosition_ = p;
    usesNormalizedPosition_ = true;
    // Without a parent only the fraction is stored, and position_ keeps its value until
    // insertChild calls this again. In a 200x100 parent, (0.5, 1) becomes (100, 100).
    if (parent_) {
        const Size& s = parent_->contentSize_;
        position_ = {p.x * s.width, p.y * s.height};
    }
}

void Node::setAnchorPoint(const Vec2& a) { anchorPoint_ = a; }

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }

void Node::setContentSize(const Size& s) {
    // An equal size returns early, so onContentSizeChanged runs only on a real change.
    if (s == contentSize_) return;
    contentSize_ = s;
    onContentSizeChanged();
}

void Node::onContentSizeChanged() {
    for (Node* child : children_)
        if (child->usesNormalizedPosition_) child->setNormalizedPosition(child->normalizedPosition_);
}

void Node::setScaleX(float s) { scaleX_ = s; }
void Node::setScaleY(float s) { scaleY_ = s; }
void Node::setRotation(float degrees) { rotation_ = degrees; }
void Node::setSkewX(float degrees) { skewX_ = degrees; }
void Node::setSkewY(float degrees) { skewY_ = degrees; }

AffineTransform Node::getNodeToParentTransform() const {
    const Vec2 anchor = getAnchorPointInPoints();
    // Ignoring the anchor keeps the origin at the position; scale and rotation still pivot on it.
    Vec2 origin = position_;
    if (ignoreAnchor_) origin += anchor;

    const float r = radians(rotation_);
    const float cosR = std::cos(r), sinR = std::sin(r);
    // Clockwise in a y-up space.
    const AffineTransform rotate{cosR, -sinR, sinR, cosR, 0, 0};
    const AffineTransform skew{1, std::tan(radians(skewY_)), std::tan(radians(skewX_)), 1, 0, 0};
    const AffineTransform scale{scaleX_, 0, 0, scaleY_, 0, 0};
    const AffineTransform toOrigin{1, 0, 0, 1, -anchor.x, -anchor.y};
    // The rightmost step acts on a point first: anchor to zero, scale, skew, rotate, and then the
    // shift to the origin below. A 100x50 node anchored at its middle, scaled by 2 and placed at
    // (300, 200), takes its corner (0, 0) to (-50, -25), then (-100, -50), and finally (200, 150).
    AffineTransform t = rotate.concat(skew).concat(scale).concat(toOrigin);
    t.tx += origin.x;
    t.ty += origin.y;
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform goes in front of the result so far. Nothing is cached, so a call
    // costs one full transform per level of the tree.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// Covers this node's own content size, in the parent's space; children that reach outside it are
// not counted.
Rect Node::getBoundingBox() const {
    return rectApplyTransform(Rect(0, 0, contentSize_.width, contentSize_.height), getNodeToParentTransform());
}

Rect Node::getWorldBoundingBox() const {
    return rectApplyTransform(Rect(0, 0, contentSize_.width, contentSize_.height), getNodeToWorldTransform());
}

// --- appearance ------------------------------------------------------------------------------

bool Node::isVisibleInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& color) {
    color_ = color;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white());
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = multiplyChannel(opacity_, parentOpacity);
    onDisplayedColorChanged();
    // With cascading off the children do not depend on this value, so the walk down stops here.
    if (cascadeOpacity_)
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_ = {multiplyChannel(color_.r, parentColor.r), multiplyChannel(color_.g, parentColor.g),
                       multiplyChannel(color_.b, parentColor.b)};
    onDisplayedColorChanged();
    if (cascadeColor_)
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    // Switching off recomputes the children against 255, which takes this node's share out of them
    // again.
    for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    for (Node* child : children_) child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::white());
}

// --- lifecycle -------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the loop, so a child added by a hook is entered at once by insertChild; the
    // running_ test below then keeps it from being entered twice.
    running_ = true;
    for (const RefPtr<Node>& child : heldCopy(children_))
        if (child->parent_ == this && !child->running_) child->onEnter();
    Director* director = Director::getInstance();
    // Timers and actions added while the node was not running were registered as paused; from here
    // on they run.
    director->getScheduler()->resumeTarget(this);
    if (ActionManager* actions = director->getActionManager()) actions->resumeTarget(this);
}

void Node::onExit() {
    Director* director = Director::getInstance();
    director->getScheduler()->pauseTarget(this);
    if (ActionManager* actions = director->getActionManager()) actions->pauseTarget(this);
    // Cleared before the children exit, so a child added by one of their hooks is not entered into
    // a node that is leaving.
    running_ = false;
    for (const RefPtr<Node>& child : heldCopy(children_))
        if (child->parent_ == this && child->running_) child->onExit();
}

// Takes timers, actions and listeners from the whole subtree but leaves the tree itself as it is.
// Removing a child with cleanup set to false skips this, so its paused timers and actions are kept
// for when it is added again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (EventDispatcher* events = Director::getInstance()->getEventDispatcher())
        events->removeEventListenersForTarget(this);
    for (const RefPtr<Node>& child : heldCopy(children_)) child->cleanup();
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    // Null when the topmost ancestor is not a Scene, as in a subtree that is not attached to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        logError("node", "runAction: action is null");
        return nullptr;
    }
    // The last argument adds the action paused if the node is not running yet; onEnter resumes it.
    Director::getInstance()->getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    if (action) Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- timers ----------------------------------------------------------------------------------

void Node::schedule(const Callback& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(const Callback& callback, float interval, unsigned repeat, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const Callback& callback, float delay, const std::string& key) {
    schedule(callback, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    // Cleared along with the timers, so code that checks the flag on entering, as MotionStreak
    // does, schedules its update anew after a cleanup.
    updateScheduled_ = false;
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::scheduleUpdate() {
    updateScheduled_ = true;
    // The callback holds a plain pointer and does not retain the node; the destructor's
    // unscheduleAllForTarget ends the calls before that pointer goes stale.
    Director::getInstance()->getScheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, 0, !running_);
}

void Node::unscheduleUpdate() {
    if (!updateScheduled_) return;
    updateScheduled_ = false;
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

// --- drawing ---------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    const AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
    // This is the live list, not a held copy as in onEnter, so draw and the children's visit must
    // not add or remove children of this node.
    const std::vector<Node*>& children = getChildren();
    size_t i = 0;
    // Negative z-orders sit behind their parent.
    for (; i < children.size() && children[i]->localZOrder_ < 0; ++i) children[i]->visit(renderer, toWorld);
    draw(renderer, toWorld);
    // Goes on from where the first loop stopped: with z-orders -1, 0 and 3, the first child is
    // drawn, then this node, then the other two.
    for (; i < children.size(); ++i) children[i]->visit(renderer, toWorld);
}

}  // namespace engine
