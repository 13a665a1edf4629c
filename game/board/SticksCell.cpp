/*
 * Shows one board cell and animates it, holding its contents twice: in model, which answers the
 * rules, and in sprites, the nodes on screen, both indexed by slot. Every change writes the two
 * together at once and lets the animation catch up, so a query made during a turn or a fade
 * already sees the result. Sticks come in through restoreSticks or addStick, move on in rotate and
 * leave through removeStick. The idle flag is down while a turn runs, and the grenade flag goes
 * with a repeating shake.
 */
#include "game/board/SticksCell.h"

#include <cmath>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "game/board/BoardRules.h"
#include "game/board/Stick.h"
#include "game/progress/GameManager.h"
#include "game/progress/ScreenShape.h"
#include "game/progress/SoundManager.h"
#include "game/ui/AnimManager.h"

namespace {
constexpr engine::Color3B kDotColor{240, 228, 202};
constexpr uint8_t kPlateOpacity = 150;
// Has bits set above the 24 of a packed colour, so it cannot be mistaken for one; 0xFFFFFF is
// still a real white tint.
constexpr unsigned kNoTint = 0xFFFFFFFFu;
constexpr float kShakeInterval = 0.1f;
constexpr float kShakeDegrees = 2.0f;
constexpr const char* kShakeKey = "grenade_shake";
constexpr int kIdleActionTag = 0x1D1E;
}  // namespace

SticksCell* SticksCell::create(unsigned cellColor) {
    return engine::createAndInit(new SticksCell(), cellColor);
}

bool SticksCell::init(unsigned cellColor) {
    if (!Node::init()) return false;
    setContentSize({kSize, kSize});
    setAnchorPoint({0.5f, 0.5f});

    auto* dotSprite = engine::Sprite::createWithSpriteFrameName("dot.png");
    auto* plate = engine::Sprite::createWithSpriteFrameName("stick_cell.png");
    if (!dotSprite || !plate) return false;

    dotSprite->setNormalizedPosition({0.5f, 0.5f});
    dotSprite->setColor(kDotColor);
    dotSprite->setVisible(false);
    // Z order 1 keeps the dot above the plate and the sticks, which are all added at 0.
    addChild(dotSprite, 1, kDotName);
    dot = dotSprite;

    plate->setPosition({kSize / 2, kSize / 2});
    if (cellColor != kNoTint) {
        // Red sits in the top byte of the three: 0x3366CC gives 51, 102, 204.
        plate->setColor({static_cast<uint8_t>((cellColor >> 16) & 0xFF), static_cast<uint8_t>((cellColor >> 8) & 0xFF),
                         static_cast<uint8_t>(cellColor & 0xFF)});
    }
    plate->setOpacity(kPlateOpacity);
    addChild(plate, 0);
    return true;
}

void SticksCell::restoreSticks(const board::Cell& saved) {
    for (const board::Stick& stick : saved.sticks()) {
        // A stick for a filled slot would leave an orphan on screen.
        if (model.has(stick.slot)) continue;
        if (Stick* sprite = Stick::create(stick.color, stick.slot)) putStick(sprite);
    }
    updateDot();
}

// Expects a free slot and does not touch the dot, so restoreSticks refreshes that once after its
// loop.
void SticksCell::putStick(Stick* stick) {
    stick->setPosition({getContentSize().width / 2, getContentSize().height / 2});
    addChild(stick, 0);
    model.put({stick->getStickColor(), stick->getAngle()});
    sprites[stick->getAngle()] = stick;
}

void SticksCell::addStick(Stick* stick) {
    if (!stick) {
        engine::logError("SticksCell", "addStick without a stick");
        return;
    }
    if (model.has(stick->getAngle())) {
        engine::logError("SticksCell", engine::format("addStick: slot %d is taken", stick->getAngle()));
        return;
    }
    // The stick may still be turning from its piece; stopping it first gives turnToSlot a settled
    // rotation to measure from.
    stick->stopAllActions();
    // Held across the change of parent: between leaving the old one and joining the cell, nothing
    // else here keeps the stick alive.
    stick->retain();
    if (stick->getParent() != this) {
        stick->removeFromParentAndCleanup(false);
        addChild(stick, 0);
    }
    stick->setPosition({getContentSize().width / 2, getContentSize().height / 2});
    turnToSlot(stick);
    model.put({stick->getStickColor(), stick->getAngle()});
    sprites[stick->getAngle()] = stick;
    stick->release();
    updateDot();
}

void SticksCell::turnToSlot(Stick* stick) {
    const float target = stick->getAngle() * Stick::kDegreesPerAngle;
    const float current = stick->getRotation();
    if (current == target) return;
    float d = target - current;
    // A stick looks the same after half a turn, so it never turns further than it must.
    if (std::fabs(d) > 90.0f) {
        // From 0 to 135 degrees, d becomes -45: the stick ends half a turn from the target, which
        // looks the same.
        d += d > 0 ? -180.0f : 180.0f;
    } else if (std::fabs(d) == 90.0f) {
        d = 90.0f;  // a quarter turn always goes clockwise
    }
    // The time grows with the angle, one slot step per kRotateDuration, so half a step takes 0.05
    // s.
    stick->runAction(engine::RotateBy::create(std::fabs(d) * kRotateDuration / Stick::kDegreesPerAngle, d));
}

void SticksCell::removeStick(int angle) {
    Stick* stick = getStick(angle);
    if (!stick) {
        engine::logError("SticksCell", engine::format("removeStick: slot %d is empty", angle));
        return;
    }
    // Both records are cleared before the fade, so the slot can be refilled at once while the old
    // sprite, still a child, fades for 0.1 s and removes itself.
    sprites[angle] = nullptr;
    model.colors[angle] = board::kNoColor;
    stick->runAction(engine::Sequence::create(engine::FadeOut::create(0.1f), engine::RemoveSelf::create()));
    updateDot();
}

// The range check comes before the array access; removeStick relies on it to log a bad angle as an
// empty slot.
Stick* SticksCell::getStick(int angle) const { return board::isValidSlot(angle) ? sprites[angle] : nullptr; }

std::vector<int> SticksCell::getUnfilledAngles() const {
    std::vector<int> flags(Stick::kAngleCount, 1);
    for (int a = 0; a < Stick::kAngleCount; ++a) flags[a] = model.has(a) ? 0 : 1;
    return flags;
}

void SticksCell::rotate() {
    idle = false;
    model = board::turnedOnce(model);
    // Filled separately because each stick moves into its neighbour's slot, slot 3 wrapping to 0;
    // writing into sprites itself would overwrite sticks not yet visited.
    std::array<Stick*, board::kSlotCount> turned{};
    for (int angle = 0; angle < board::kSlotCount; ++angle) {
        Stick* stick = sprites[angle];
        if (!stick) continue;
        const int next = (angle + 1) % Stick::kAngleCount;
        stick->setAngle(next);
        turned[next] = stick;
        stick->runAction(engine::EaseBounceInOut::create(engine::RotateBy::create(kRotateDuration, Stick::kDegreesPerAngle)));
    }
    sprites = turned;

    // A turn started before the last one ended must not be unlocked by the older timer.
    stopActionByTag(kIdleActionTag);
    auto* unlock = engine::Sequence::create(engine::DelayTime::create(kRotateDuration),
                                            engine::CallFunc::create([this] { idle = true; }));
    unlock->setTag(kIdleActionTag);
    runAction(unlock);

    const float scale = screenShapeFor(GameManager::getInstance()->getScreenHeightType()).pieceScale;
    AnimManager::getInstance()->createJellyEffect(this, 2, scale);
    SoundManager::getInstance()->playSound("stick_place.mp3");
}

void SticksCell::setGrenadeEnabled(bool enabled) {
    if (enabled) {
        if (model.empty()) return;
        grenadeArmed = true;
        // The key is what lets disarming cancel this one timer.
        schedule([this](float) { shakeSticks(); }, kShakeInterval, kShakeKey);
        return;
    }
    // An empty cell keeps its (clear) flag; one armed and emptied since must still stop shaking.
    if (!grenadeArmed && model.empty()) return;
    grenadeArmed = false;
    unschedule(kShakeKey);
    for (int angle = 0; angle < board::kSlotCount; ++angle)
        if (Stick* stick = sprites[angle]) stick->setRotation(angle * Stick::kDegreesPerAngle);
}

void SticksCell::shakeSticks() {
    // In slot order, so a seed shakes the same way everywhere.
    for (int angle = 0; angle < board::kSlotCount; ++angle) {
        // Each shake is set from the slot's own angle, not added to the current rotation, so the
        // offsets of up to 2 degrees never build up.
        if (Stick* stick = sprites[angle])
            stick->setRotation(angle * Stick::kDegreesPerAngle + engine::Random::randomReal(-kShakeDegrees, kShakeDegrees));
    }
}

void SticksCell::updateDot() {
    // Follows the model, not the children, so a stick that is still fading out does not keep the
    // dot visible.
    if (dot) dot->setVisible(!model.empty());
}

std::map<int, Stick*> SticksCell::getSticks() const {
    std::map<int, Stick*> out;
    for (int angle = 0; angle < board::kSlotCount; ++angle)
        if (sprites[angle]) out.emplace(angle, sprites[angle]);
    return out;
}
