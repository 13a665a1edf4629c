#pragma once
// Small helpers shared by the action sources; not part of the public engine surface.
#include "engine/Action.h"
#include "engine/Log.h"

namespace engine::detail {

/// Hands a freshly made action to the autorelease pool, as every create() does.
template <typename T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

/// Linear blend that lands exactly on `to` at t = 1, so a finished action leaves no rounding.
inline float lerp(float from, float to, float t) { return t >= 1 ? to : from + (to - from) * t; }
inline Vec2 lerp(Vec2 from, Vec2 to, float t) { return {lerp(from.x, to.x, t), lerp(from.y, to.y, t)}; }

/// What a finished step leaves for the next one: an interval's time past its end, or all of `dt`
/// for an instant, which takes no time.
inline float leftoverAfter(const FiniteTimeAction* action, float dt) {
    if (auto* interval = dynamic_cast<const ActionInterval*>(action)) return interval->getOverflow();
    return dt;
}

inline void logAction(const std::string& message) { logWarning("action", message); }

}  // namespace engine::detail
