/*
 * Removes a completed line's sticks with their effects and folds the score label for its new
 * total. clearLine picks one colour for the whole line, then goes through the cells in order: the
 * stick goes at once, and a trail starts with a delay that grows with the cell's index. The rings
 * are timed from the same duration constants and not by a callback from the trails. scoreTarget
 * gives the landing point in the layer's own space, so pass clearLine the same layer.
 * flipScoreLabel runs independently of the trails.
 */
#include "game/play/LineEffects.h"

#include <cmath>

#include "engine/Actions.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/progress/SoundManager.h"
#include "game/ui/AnimManager.h"

namespace play {

namespace {
// Used twice: as the ribbon's fade time and as the wait before the trail's node is removed.
constexpr float kTrailFade = 0.2f;
constexpr float kTrailStagger = 0.1f;
constexpr float kSpiralDuration = 0.5f;
constexpr float kFlightDuration = 0.5f;
constexpr int kSpiralPoints = 720;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kSpiralGrowth = 5;
constexpr float kSpiralTension = 10;
constexpr float kFlightSwing = 300;
// The rings start before the last trail lands, so they seem to be set off by it.
constexpr float kRippleLead = 0.3f;

engine::Color3B lineColor(const std::vector<SticksCell*>& lineCells, int angle) {
    for (const SticksCell* cell : lineCells) {
        // Null cells and empty places are passed over. A line with nothing but magic sticks falls
        // through to the magic effect colour.
        const Stick* stick = cell ? cell->getStick(angle) : nullptr;
        if (stick && stick->getStickColor() != Stick::kMagicColor) return stick->getColor();
    }
    return Stick::kMagicEffectColor;
}

// Two full turns, clockwise or not, ending about 63 units from the start.
std::vector<engine::Vec2> spiral(float sigma) {
    std::vector<engine::Vec2> points;
    points.reserve(kSpiralPoints);
    for (int j = 0; j < kSpiralPoints; ++j) {
        // Points lie one degree apart. The sign of sigma cancels out in y but stays in x, so -1
        // gives the mirror image of the path for 1.
        const float theta = static_cast<float>(j) * kDegreesToRadians * sigma;
        points.push_back({kSpiralGrowth * theta * std::cos(theta), kSpiralGrowth * theta * std::sin(theta)});
    }
    return points;
}

void launchTrail(engine::Node* layer, engine::Vec2 from, engine::Vec2 target, engine::Color3B color, float delay) {
    const float sigma = engine::Random::randomInt(0, 1) == 1 ? 1.0f : -1.0f;
    engine::MotionStreak* trail = engine::MotionStreak::create(kTrailFade, 1, 10, color, "particleFiles/stick.png");
    if (!trail) return;
    trail->setFastMode(false);
    trail->setPosition(from);
    layer->addChild(trail);

    std::vector<engine::Vec2> path = spiral(sigma);
    // Where the spiral will end, as its points are relative to the start. Read here because path
    // is moved into the spline action below.
    const engine::Vec2 end = from + path.back();
    const float dy = target.y - end.y;
    engine::BezierConfig flight;
    flight.controlPoint1 = {end.x, end.y + dy / 3};
    // Bends the flight back across the spiral's side, so mirrored spirals get mirrored flights.
    // The heights are thirds of the way: from y 100 to 700 the control points lie at 300 and 500.
    flight.controlPoint2 = {end.x - kFlightSwing * sigma, end.y + 2 * dy / 3};
    flight.endPosition = target;
    trail->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::CardinalSplineBy::create(kSpiralDuration, std::move(path), kSpiralTension),
        engine::BezierTo::create(kFlightDuration, flight),
        // Gone once its ribbon has faded, or every match would leave nodes behind.
        engine::DelayTime::create(kTrailFade), engine::RemoveSelf::create()));
}
}  // namespace

engine::Vec2 scoreTarget(const engine::Node* layer, const engine::Node* headerBar) {
    const engine::Size& size = layer->getContentSize();
    const engine::Node* score = headerBar ? headerBar->getChildByName("score") : nullptr;
    if (!score) return {size.width / 2, size.height};
    // The label's position is in the header's space, so it goes through world space to reach the
    // layer's.
    return layer->convertToNodeSpace(headerBar->convertToWorldSpace(score->getPosition()));
}

void clearLine(engine::Node* layer, engine::Node* soundRunner, const std::vector<SticksCell*>& lineCells, int angle,
               engine::Vec2 target) {
    if (!layer || !soundRunner) return;
    // 1. The line's colour: its first stick that is not magic.
    const engine::Color3B color = lineColor(lineCells, angle);

    // 2. Every stick bursts and sends a trail spiralling off to the score.
    float lastFlight = 0;
    for (size_t i = 0; i < lineCells.size(); ++i) {
        SticksCell* cell = lineCells[i];
        if (!cell) continue;
        // The third cell waits 0.2 s. A null cell still uses up its index and leaves a pause in
        // the sequence.
        const float delay = kTrailStagger * static_cast<float>(i);
        if (Stick* stick = cell->getStick(angle)) {
            // The burst comes before removeStick, after which the pointer is not used again.
            stick->showShatterEffect(color);
            cell->removeStick(angle);
        }
        launchTrail(layer, cell->getPosition(), target, color, delay);
        // Delays grow along the line, so the last value is the latest landing: for three cells 0.2
        // + 0.5 + 0.5 = 1.2 s, with the rings at 0.9 s.
        lastFlight = delay + kSpiralDuration + kFlightDuration;
    }

    // 3. Rings where the trails land; 4. the two sounds.
    AnimManager::getInstance()->createRippleEffect(layer, target, color, lastFlight - kRippleLead);
    // The take-off sounds at 0.1 s and the hit at 0.3 s, whatever the line's length.
    soundRunner->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f), engine::CallFunc::create([] { SoundManager::getInstance()->playSound("take_off.mp3"); }),
        engine::DelayTime::create(0.2f), engine::CallFunc::create([] { SoundManager::getInstance()->playSound("hit.mp3"); })));
}

void flipScoreLabel(engine::Node* label, std::function<void()> onFolded) {
    // onFolded is not called in this case, so a caller that depends on it must handle a missing
    // label itself, as flipScore does.
    if (!label) return;
    // The callback sits where the label has no width, which hides the change of text. The first
    // two steps add up to kScoreFlipLanding, so change them together.
    label->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::ScaleTo::create(0.2f, 0, 1),
                                              engine::CallFunc::create(std::move(onFolded)),
                                              engine::ScaleTo::create(0.2f, 1.1f, 1), engine::ScaleTo::create(0.1f, 1)));
}

}  // namespace play
