// Kept apart from the other actions: it alone needs the progress timer linked in.
#include "ActionHelpers.h"
#include "engine/Actions.h"
#include "engine/ProgressTimer.h"

namespace engine {

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = new ProgressTo();
    a->initWithDuration(duration);
    a->to_ = percent;
    return detail::autoreleased(a);
}

ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The cast gives null for a null target as well as for another kind of node; only the latter
    // is logged. The action still runs its full time, so a sequence around it keeps its timing.
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    if (!timer) {
        if (target) detail::logAction("ProgressTo runs only on a ProgressTimer; nothing changes");
        return;
    }
    from_ = timer->getPercentage();
}

void ProgressTo::update(float t) {
    // After stop() the target is null and so is the cast, which makes this do nothing. From 20 to
    // 80, t = 0.5 sets 50.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(detail::lerp(from_, to_, t));
}

}  // namespace engine
