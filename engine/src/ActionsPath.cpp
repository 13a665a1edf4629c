// Movement along curves: the cubic Bézier and the cardinal spline.
#include <algorithm>
#include <cmath>

#include "ActionHelpers.h"
#include "engine/Actions.h"
#include "engine/Node.h"

namespace engine {

using detail::autoreleased;

// --- BezierTo ----------------------------------------------------------------------------------

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* a = new BezierTo();
    a->initWithDuration(duration);
    a->config_ = config;
    return autoreleased(a);
}

BezierTo* BezierTo::clone() const { return create(duration_, config_); }

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Only the first point of the curve comes from the node. The control points and the end are
    // used as given, as positions in the same space and not as offsets.
    if (target) start_ = target->getPosition();
}

void BezierTo::update(float t) {
    if (!target_) return;
    // Sets the end directly, so the finished action leaves no rounding from the weights.
    if (t >= 1) {
        target_->setPosition(config_.endPosition);
        return;
    }
    float u = 1 - t;
    // The four weights add up to 1 for any t; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    target_->setPosition(start_ * w0 + config_.controlPoint1 * w1 + config_.controlPoint2 * w2 +
                         config_.endPosition * w3);
}

// --- CardinalSplineBy --------------------------------------------------------------------------

CardinalSplineBy* CardinalSplineBy::create(float duration, std::vector<Vec2> points, float tension) {
    if (points.empty()) detail::logAction("cardinal spline without points does not move");
    auto* a = new CardinalSplineBy();
    a->initWithDuration(duration);
    a->points_ = std::move(points);
    a->tension_ = tension;
    // The share of t each segment takes: five points make four segments of 0.25. One point or none
    // gives 1, which avoids a division by zero.
    a->deltaT_ = a->points_.size() > 1 ? 1.0f / static_cast<float>(a->points_.size() - 1) : 1.0f;
    return autoreleased(a);
}

CardinalSplineBy* CardinalSplineBy::clone() const { return create(duration_, points_, tension_); }

// Gives the point between p1 and p2 for a local t from 0 to 1; p0 and p3 only shape the bend. At t
// = 0 only p1 has weight and at t = 1 only p2, so neighbouring segments meet. A tension of 1 makes
// s zero, which leaves a straight line.
Vec2 CardinalSplineBy::cardinalSplineAt(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tension, float t) {
    float t2 = t * t, t3 = t2 * t;
    float s = (1 - tension) / 2;
    float b1 = s * (-t3 + 2 * t2 - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);
    return p0 * b1 + p1 * b2 + p2 * b3 + p3 * b4;
}

void CardinalSplineBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) startPosition_ = target->getPosition();
    // The path is relative to where the node stands now, so "no point yet" is the origin.
    previousPosition_ = Vec2();
}

void CardinalSplineBy::update(float t) {
    if (!target_ || points_.empty()) return;
    const size_t n = points_.size();
    Vec2 point;
    if (t >= 1 || n == 1) {
        // A single point has no segment to blend, so its whole offset is applied on the first
        // update.
        point = points_.back();
    } else {
        t = std::max(t, 0.0f);
        // With five points, t = 0.6 gives segment 2 and a local time of (0.6 - 0.5) / 0.25 = 0.4.
        // The cap at n - 2 keeps a t rounded up near the end inside the last segment.
        size_t p = std::min(static_cast<size_t>(std::floor(t / deltaT_)), n - 2);
        float lt = (t - deltaT_ * static_cast<float>(p)) / deltaT_;
        auto at = [&](size_t i) { return points_[std::min(i, n - 1)]; };
        // The first and last segments lack an outer neighbour, so the end point is used twice.
        // Index 0 is handled apart because p - 1 would wrap around in an unsigned type.
        point = cardinalSplineAt(at(p == 0 ? 0 : p - 1), at(p), at(p + 1), at(p + 2), tension_, lt);
    }
    // Moves by the increment only, so another movement made meanwhile is kept.
    target_->setPosition(target_->getPosition() + (point - previousPosition_));
    previousPosition_ = point;
}

}  // namespace engine
