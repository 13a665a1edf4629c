#pragma once
// The two decorative effects: the jelly wobble and the ripple of rings where sticks matched.
#include "engine/Node.h"

class AnimManager {
public:
    static AnimManager* getInstance();
    virtual ~AnimManager();
    AnimManager(const AnimManager&) = delete;
    AnimManager& operator=(const AnimManager&) = delete;

    bool init() { return true; }

    /// Squash and stretch ending at scale (scale, scale), unsheared: type 1 quick, 2 slow; other
    /// types do nothing.
    void createJellyEffect(engine::Node* node, int type, float scale);
    /// Three rings tinted `color` spreading from `position` (parent space) after `delay` s; each
    /// ring removes itself once faded.
    void createRippleEffect(engine::Node* parent, const engine::Vec2& position, const engine::Color3B& color, float delay);

private:
    AnimManager() = default;
};
