#pragma once
// The scene-graph node: transform, children ordered by z-order then insertion, visibility,
// cascading opacity and colour, timers and actions that run only while the node is in the
// running scene.
#include <functional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    virtual bool init();

    // --- hierarchy ---------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    /// Removes (and releases) a child; cleanup stops its actions and timers, recursively.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    Node* getParent() const { return parent_; }
    /// Children in draw order (z-order, then order of arrival).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    /// Depth-first search below this node (not the node itself).
    Node* findChildByNameRecursive(const std::string& name) const;
    Node* findChildByTagRecursive(int tag) const;
    template <typename T>
    T* getChildByName(const std::string& name) const { return dynamic_cast<T*>(getChildByName(name)); }

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- geometry ----------------------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    /// Position as fractions of the parent's content size; kept when the parent resizes.
    void setNormalizedPosition(const Vec2& p);
    const Vec2& getNormalizedPosition() const { return normalizedPosition_; }
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    /// When true the anchor does not move the node: its origin sits at its position.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { setScaleX(s); setScaleY(s); }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    /// Shear in degrees: x' = x + tan(skewX)·y, y' = y + tan(skewY)·x.
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    /// Node space → parent space: translate(position) · rotate · skew · scale · translate(−anchor).
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// The content rectangle in the parent's space (axis-aligned hull when rotated).
    Rect getBoundingBox() const;
    /// The content rectangle in world space.
    Rect getWorldBoundingBox() const;

    // --- appearance --------------------------------------------------------------------------
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    /// True when this node and every ancestor is visible.
    bool isVisibleInHierarchy() const;
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    /// Off by default: a child keeps its own opacity unless its parent cascades.
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- lifecycle ---------------------------------------------------------------------------
    /// The node joined the running scene: its timers and actions resume.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish() {}
    /// The node left the running scene: its timers and actions pause.
    virtual void onExit();
    /// Stops all actions and timers of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    Scene* getScene() const;

    // --- actions -----------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // --- timers (keyed per node; a pending key scheduled again restarts) ----------------------
    using Callback = std::function<void(float)>;
    void schedule(const Callback& callback, float interval, const std::string& key);
    void schedule(const Callback& callback, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(const Callback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    /// Per-frame update(dt) while running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // --- drawing -----------------------------------------------------------------------------
    /// Appends this node and its visible children to the renderer's draw list.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    /// Appends this node's own triangles; `nodeToWorld` maps content space to design units.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld) {}

    // --- debugging ---------------------------------------------------------------------------
    /// This node and its subtree as one JSON object (type, name, tag, geometry, children...).
    std::string describe() const;
    void describe(JsonWriter& writer) const;
    /// The class name shown by describe(): the most derived class, without namespace.
    std::string getTypeName() const;

protected:
    Node();
    /// Extra members of a subclass for describe() ("text", "color", "percentage"...).
    virtual void describeExtra(JsonWriter& writer) const {}
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    /// Called after displayed opacity/colour changed, so drawables can refresh their vertices.
    virtual void onDisplayedColorChanged() {}
    /// Called when the content size changed (normalised positions of children follow).
    virtual void onContentSizeChanged();
    void sortChildrenIfNeeded() const;
    void insertChild(Node* child, int z);

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    unsigned arrivalOrder_ = 0;
    unsigned nextArrival_ = 0;
    int localZOrder_ = 0;
    int tag_ = -1;
    std::string name_;

    Vec2 position_;
    Vec2 normalizedPosition_;
    bool usesNormalizedPosition_ = false;
    Vec2 anchorPoint_;
    bool ignoreAnchor_ = false;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float skewX_ = 0, skewY_ = 0;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    Color3B color_;
    Color3B displayedColor_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    bool running_ = false;
    bool updateScheduled_ = false;
};

/// The visible node of that name drawn last under `root` (root included), or null. A hidden node
/// hides everything below it. What a tap on the name would reach first.
Node* findTopmostVisible(Node* root, const std::string& name);

}  // namespace engine
