#include "TouchArea.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ImageView.h"

namespace engine {

namespace {

// Never destroyed: widgets still alive while statics are torn down at exit unregister too.
std::vector<ImageView*>& touchables() {
    static auto* views = new std::vector<ImageView*>();
    return *views;
}

// The picture's world box grown to at least side × side around its centre.
Rect touchBox(const Rect& picture, float side) {
    const float w = std::max(picture.size.width, side), h = std::max(picture.size.height, side);
    return Rect(picture.getMidX() - w / 2, picture.getMidY() - h / 2, w, h);
}

float distanceTo(const Rect& box, const Vec2& p) {
    const float dx = std::max({box.getMinX() - p.x, 0.0f, p.x - box.getMaxX()});
    const float dy = std::max({box.getMinY() - p.y, 0.0f, p.y - box.getMaxY()});
    return std::hypot(dx, dy);
}

bool encloses(const Rect& outer, const Rect& inner) {
    return outer.getMinX() <= inner.getMinX() && outer.getMinY() <= inner.getMinY() &&
           outer.getMaxX() >= inner.getMaxX() && outer.getMaxY() >= inner.getMaxY();
}

}  // namespace

void registerTouchable(ImageView* view) { touchables().push_back(view); }

void unregisterTouchable(ImageView* view) { std::erase(touchables(), view); }

bool ImageView::isInTouchArea(const Vec2& worldPoint) const {
    if (hitTest(worldPoint)) return true;
    if (minimumTouchSide_ <= 0) return false;
    const Rect picture = getWorldBoundingBox();
    if (!touchBox(picture, minimumTouchSide_).containsPoint(worldPoint)) return false;
    const float mine = distanceTo(picture, worldPoint);
    for (const ImageView* other : touchables()) {
        if (other == this || !other->canTakeTouches()) continue;
        const Rect theirs = other->getWorldBoundingBox();
        // A panel or backdrop the widget sits on is no neighbour.
        if (encloses(theirs, picture)) continue;
        if (other->hitTest(worldPoint)) return false;
        if (other->minimumTouchSide_ > 0 && touchBox(theirs, other->minimumTouchSide_).containsPoint(worldPoint) &&
            distanceTo(theirs, worldPoint) < mine)
            return false;
    }
    return true;
}

}  // namespace engine
