/*
 * Turns small timing tables into action sequences and starts them on nodes. The jelly effect
 * scales and skews the caller's own node through five steps; the ripple creates three new sprites
 * and gives each a different sequence from ringSequence. No state is kept between calls: once
 * started, an effect belongs to the node that runs it.
 */
#include "game/ui/AnimManager.h"

#include <array>
#include <vector>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace {

// sx and sy are factors on the caller's scale, while skewX is used as it stands.
struct JellyStep {
    double sx, sy;
    float skewX;
};
// The last row has to stay {1, 1, 0}, because it is what brings the node back to its plain scale
// without skew. The middle rows swing around it with shrinking strength.
constexpr std::array<JellyStep, 5> kJellySteps{{
    {1.16, 0.77, 1.9f},
    {0.96, 1.07, -3.0f},
    {1.03, 0.89, 0.0f},
    {0.99, 1.01, 2.5f},
    {1.0, 1.0, 0.0f},
}};
// Step 1, steps 2 to 4, step 5.
constexpr std::array<float, 3> kQuickDurations{0.0625f, 0.125f, 0.25f};
constexpr std::array<float, 3> kSlowDurations{0.125f, 0.1875f, 0.3125f};

float jellyDuration(const std::array<float, 3>& durations, size_t step) {
    if (step == 0) return durations[0];
    return step == kJellySteps.size() - 1 ? durations[2] : durations[1];
}

// Converts a count of 60ths of a second to seconds, so frames(6) is 0.1 s whatever the real frame
// rate.
constexpr float frames(int n) { return n / 60.0f; }

using engine::DelayTime;
using engine::FadeTo;
using engine::FiniteTimeAction;
using engine::ScaleTo;
using engine::Spawn;

FiniteTimeAction* growAndFade(float duration, uint8_t opacity) {
    return Spawn::create(ScaleTo::create(duration, 2.4f), FadeTo::create(duration, opacity));
}

// After `delay`, ring 0 ends at frame 46 (10 + 11 + 6 + 13 + 6), ring 1 at 40 (its 0.25 s wait is
// 15 frames) and ring 2 at 52. The final spreads start at frames 27, 21 and 31, which staggers the
// rings.
std::vector<FiniteTimeAction*> ringSequence(int ring, float delay) {
    switch (ring) {
        case 0:
            return {DelayTime::create(delay), ScaleTo::create(frames(10), 1.0f), ScaleTo::create(frames(11), 0.7f),
                    DelayTime::create(frames(6)), growAndFade(frames(13), 70), FadeTo::create(frames(6), 0)};
        case 1:
            return {DelayTime::create(delay + 0.25f), ScaleTo::create(frames(6), 0.7f), growAndFade(frames(13), 70),
                    FadeTo::create(frames(6), 0)};
        default:
            return {DelayTime::create(delay + frames(21)), ScaleTo::create(frames(7), 0.75f),
                    ScaleTo::create(frames(3), 0.45f), growAndFade(frames(18), 30), FadeTo::create(frames(3), 0)};
    }
}

}  // namespace

AnimManager* AnimManager::getInstance() {
    // Stateless and needed until the process ends, so it is never torn down.
    static AnimManager* instance = [] {
        auto* manager = new AnimManager();
        manager->init();
        return manager;
    }();
    return instance;
}

AnimManager::~AnimManager() = default;

void AnimManager::createJellyEffect(engine::Node* node, int type, float scale) {
    if (!node || (type != 1 && type != 2)) return;
    const auto& durations = type == 1 ? kQuickDurations : kSlowDurations;
    std::vector<FiniteTimeAction*> steps;
    for (size_t i = 0; i < kJellySteps.size(); ++i) {
        const JellyStep& step = kJellySteps[i];
        const float d = jellyDuration(durations, i);
        const auto sx = static_cast<float>(static_cast<double>(scale) * step.sx);
        const auto sy = static_cast<float>(static_cast<double>(scale) * step.sy);
        // Scale and skew run side by side with the same duration, so a step takes d, not 2 * d.
        // For scale 0.5 the first step goes to 0.58 by 0.385.
        steps.push_back(Spawn::create(ScaleTo::create(d, sx, sy), engine::SkewTo::create(d, step.skewX, 0.0f)));
    }
    node->runAction(engine::Sequence::create(steps));
}

void AnimManager::createRippleEffect(engine::Node* parent, const engine::Vec2& position, const engine::Color3B& color,
                                     float delay) {
    if (!parent) return;
    for (int ring = 0; ring < 3; ++ring) {
        auto* sprite = engine::Sprite::createWithSpriteFrameName("ellipse.png");
        if (!sprite) return;
        sprite->setPosition(position);
        sprite->setColor(color);
        // Scale 0 keeps the ring invisible while the delay at the head of its sequence runs.
        sprite->setScale(0.0f);
        parent->addChild(sprite, 0);
        auto sequence = ringSequence(ring, delay);
        // Faded rings would otherwise stay on the layer for the rest of the game.
        sequence.push_back(engine::RemoveSelf::create());
        sprite->runAction(engine::Sequence::create(sequence));
    }
}
