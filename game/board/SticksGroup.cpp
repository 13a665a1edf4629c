/*
 * Builds an offered piece and keeps its rules value, model, in step with its drawn sticks,
 * sprites. The factories get a piece by dealing or from the caller, and initWith adds a sprite for
 * each stick through putStick, which fills both. A turn changes both at once and lets the
 * animation catch up. Turns and flights clear idle, and a timed callback on the node sets it
 * again, so whatever stops the node's actions must also see to idle.
 */
#include "game/board/SticksGroup.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "game/board/BoardRules.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/progress/LevelManager.h"

namespace {
constexpr engine::Color3B kDotColor{240, 228, 202};
// Seconds for one step of a turn; a two-step turn takes twice as long.
constexpr float kStepDuration = 0.1f;
constexpr float kFlightDuration = 0.1f;
// Marks the timer that ends a turn, so that a later turn can find and replace it.
constexpr int kIdleActionTag = 0x1D1E;

// Runs the init step on a new group. On success the group goes to the autorelease pool, so a
// caller that wants to keep it must add it to a parent or retain it; on failure it is deleted here
// and the caller gets null.
template <typename InitFn>
SticksGroup* make(SticksGroup* group, InitFn&& initFn) {
    if (group && initFn(group)) {
        group->autorelease();
        return group;
    }
    delete group;
    return nullptr;
}
}  // namespace

SticksGroup* SticksGroup::create(const ColorCounts& colorCounts, const engine::Vec2& startPos, int gameMode) {
    // Experience widens the colour range in the endless game only; other modes pass 0.
    const int xp = gameMode == kGameModeEndless ? LevelManager::getInstance()->getCurGameXP() : 0;
    const board::Piece piece = board::dealPiece(colorCounts, board::maxDealtColor(gameMode, xp), engine::Random::generator());
    return make(new SticksGroup(), [&](SticksGroup* g) { return g->initWith(piece, startPos, true); });
}

SticksGroup* SticksGroup::createDealt(const board::Piece& piece, const engine::Vec2& startPos) {
    return make(new SticksGroup(), [&](SticksGroup* g) { return g->initWith(piece, startPos, true); });
}

SticksGroup* SticksGroup::createMagicStick(const engine::Vec2& startPos) {
    const board::Piece piece = board::dealMagicPiece(engine::Random::generator());
    return make(new SticksGroup(), [&](SticksGroup* g) { return g->initWith(piece, startPos, false); });
}

SticksGroup* SticksGroup::restore(const board::Piece& saved, const engine::Vec2& startPos) {
    // initWith would also fail on an empty piece, but silently; testing here gives the log line.
    if (saved.empty()) {
        engine::logError("SticksGroup", "saved piece holds no usable stick");
        return nullptr;
    }
    return make(new SticksGroup(), [&](SticksGroup* g) { return g->initWith(saved, startPos, false); });
}

bool SticksGroup::initPiece(const engine::Vec2& position, bool tintedDot) {
    if (!Node::init()) return false;
    setContentSize({kSize, kSize});
    setAnchorPoint({0.5f, 0.5f});
    // Kept apart from the node's position, which a drag changes, so that moveToStartPos knows
    // where home is.
    startPos = position;
    setPosition(position);
    auto* dot = engine::Sprite::createWithSpriteFrameName("dot.png");
    if (!dot) return false;
    dot->setPosition({kSize / 2, kSize / 2});
    if (tintedDot) dot->setColor(kDotColor);
    // Drawn above the sticks, which putStick adds at order 0, so the dot covers the point where
    // they cross.
    addChild(dot, 1);
    return true;
}

bool SticksGroup::initWith(const board::Piece& piece, const engine::Vec2& position, bool tintedDot) {
    if (!initPiece(position, tintedDot)) return false;
    for (const board::Stick& stick : piece.sticks())
        if (Stick* sprite = Stick::create(stick.color, stick.slot)) putStick(sprite);
    return !model.empty();
}

void SticksGroup::putStick(Stick* stick) {
    stick->setPosition({kSize / 2, kSize / 2});
    addChild(stick, 0);
    // Slot and colour are read back from the sprite, so model and sprites are filled from one
    // source.
    model.put({stick->getStickColor(), stick->getAngle()});
    sprites[stick->getAngle()] = stick;
}

void SticksGroup::rotateWhileMove(int steps) {
    if (steps < 0 || steps > 3) {
        engine::logError("SticksGroup", engine::format("rotateWhileMove: %d is not a step count", steps));
        return;
    }
    idle = false;
    // Three steps clockwise look the same as one back, which is quicker to watch.
    const bool backwards = steps == 3;
    // Three steps become -45 degrees in 0.1 s instead of 135 in 0.3 s; two steps are 90 degrees in
    // 0.2 s.
    const float degrees = backwards ? -Stick::kDegreesPerAngle : steps * Stick::kDegreesPerAngle;
    const float duration = backwards ? kStepDuration : steps * kStepDuration;
    // The model takes the full step count even when the animation runs backwards: with three
    // steps, slot 0 goes to slot 3 either way. It holds the final slots before the animation ends.
    model = board::turned(model, steps);
    // A second array is needed because moving in place would overwrite sticks not yet read: with
    // one step, the stick of slot 0 would land on slot 1 before slot 1 had moved.
    std::array<Stick*, board::kSlotCount> turned{};
    for (int angle = 0; angle < board::kSlotCount; ++angle) {
        Stick* stick = sprites[angle];
        if (!stick) continue;
        const int next = (angle + steps) % board::kSlotCount;
        stick->setAngle(next);
        turned[next] = stick;
        // With no steps nothing is animated, but the timer below still runs, with zero delay, to
        // set idle again.
        if (steps != 0) stick->runAction(engine::EaseBounceInOut::create(engine::RotateBy::create(duration, degrees)));
    }
    sprites = turned;
    unlockAfter(duration);
}

void SticksGroup::unlockAfter(float seconds) {
    // A turn started before the last one ended must not be unlocked by the older timer.
    stopActionByTag(kIdleActionTag);
    auto* unlock = engine::Sequence::create(engine::DelayTime::create(seconds),
                                            engine::CallFunc::create([this] { idle = true; }));
    unlock->setTag(kIdleActionTag);
    runAction(unlock);
}

void SticksGroup::moveToStartPos() {
    idle = false;
    // This also drops a pending unlock timer, which would otherwise make the piece idle in
    // mid-flight. It must come before runAction, or it would stop the flight too.
    stopAllActions();
    runAction(engine::Sequence::create(engine::MoveTo::create(kFlightDuration, startPos), engine::CallFunc::create([this] {
                                           idle = true;
                                           setLocalZOrder(1);
                                       })));
}

void SticksGroup::dropSticksInto(SticksCell* cell) {
    // Without a cell the piece keeps its sticks and can still fly home.
    if (!cell) return;
    for (int angle = 0; angle < board::kSlotCount; ++angle) {
        if (Stick* stick = sprites[angle]) cell->addStick(stick);
    }
    // Both are emptied together, so the rules and the drawn list agree that nothing is left.
    sprites = {};
    model = {};
}

Stick* SticksGroup::getStick(int angle) const { return board::isValidSlot(angle) ? sprites[angle] : nullptr; }

std::vector<int> SticksGroup::getFilledAngles() const {
    // For sticks in slots 0 and 2 the flags are 1, 0, 1, 0. SticksCell::getUnfilledAngles uses the
    // opposite sense, where 1 means empty.
    std::vector<int> flags(Stick::kAngleCount, 0);
    for (int angle = 0; angle < board::kSlotCount; ++angle) flags[angle] = model.has(angle) ? 1 : 0;
    return flags;
}

std::map<int, Stick*> SticksGroup::getSticks() const {
    std::map<int, Stick*> out;
    for (int angle = 0; angle < board::kSlotCount; ++angle)
        if (sprites[angle]) out.emplace(angle, sprites[angle]);
    return out;
}
