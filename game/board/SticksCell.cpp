#include "game/board/SticksCell.h"

#include <cmath>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "game/board/Stick.h"
#include "game/progress/GameManager.h"
#include "game/progress/SoundManager.h"
#include "game/ui/AnimManager.h"

namespace {
constexpr engine::Color3B kDotColor{240, 228, 202};
constexpr uint8_t kPlateOpacity = 150;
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
    addChild(dotSprite, 1, kDotName);
    dot = dotSprite;

    plate->setPosition({kSize / 2, kSize / 2});
    if (cellColor != kNoTint) {
        plate->setColor({static_cast<uint8_t>((cellColor >> 16) & 0xFF), static_cast<uint8_t>((cellColor >> 8) & 0xFF),
                         static_cast<uint8_t>(cellColor & 0xFF)});
    }
    plate->setOpacity(kPlateOpacity);
    addChild(plate, 0);
    return true;
}

void SticksCell::restoreSticks(const rapidjson::Value& records) {
    if (!records.IsArray()) return;
    for (const auto& value : records.GetArray()) {
        auto record = readStickRecord(value);
        // A second record for a filled slot would leave an orphan stick on screen.
        if (!record || sticks.count(record->angle)) continue;
        if (Stick* stick = Stick::create(record->color, record->angle)) putStick(stick);
    }
    updateDot();
}

void SticksCell::putStick(Stick* stick) {
    stick->setPosition({getContentSize().width / 2, getContentSize().height / 2});
    addChild(stick, 0);
    sticks[stick->getAngle()] = stick;
}

void SticksCell::addStick(Stick* stick) {
    if (!stick) {
        engine::logError("SticksCell", "addStick without a stick");
        return;
    }
    stick->stopAllActions();
    stick->retain();
    if (stick->getParent() != this) {
        stick->removeFromParentAndCleanup(false);
        addChild(stick, 0);
    }
    stick->setPosition({getContentSize().width / 2, getContentSize().height / 2});
    turnToSlot(stick);
    sticks[stick->getAngle()] = stick;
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
        d += d > 0 ? -180.0f : 180.0f;
    } else if (std::fabs(d) == 90.0f) {
        d = 90.0f;  // a quarter turn always goes clockwise
    }
    stick->runAction(engine::RotateBy::create(std::fabs(d) * kRotateDuration / Stick::kDegreesPerAngle, d));
}

void SticksCell::removeStick(int angle) {
    auto it = sticks.find(angle);
    if (it == sticks.end()) {
        engine::logError("SticksCell", engine::format("removeStick: slot %d is empty", angle));
        return;
    }
    Stick* stick = it->second;
    sticks.erase(it);
    stick->runAction(engine::Sequence::create(engine::FadeOut::create(0.1f), engine::RemoveSelf::create()));
    updateDot();
}

Stick* SticksCell::getStick(int angle) const {
    auto it = sticks.find(angle);
    return it == sticks.end() ? nullptr : it->second;
}

int SticksCell::getStickColor(int angle) const {
    const Stick* stick = getStick(angle);
    return stick ? stick->getStickColor() : Stick::kNoColor;
}

std::vector<int> SticksCell::getStickColors() const {
    std::vector<int> colors;
    for (int a = 0; a < Stick::kAngleCount; ++a) {
        if (const Stick* stick = getStick(a)) colors.push_back(stick->getStickColor());
    }
    return colors;
}

std::vector<int> SticksCell::getUnfilledAngles() const {
    std::vector<int> flags(Stick::kAngleCount, 1);
    for (int a = 0; a < Stick::kAngleCount; ++a) flags[a] = getStick(a) ? 0 : 1;
    return flags;
}

void SticksCell::rotate() {
    isIdle = false;
    std::unordered_map<int, Stick*> turned;
    for (auto& [angle, stick] : sticks) {
        const int next = (angle + 1) % Stick::kAngleCount;
        stick->setAngle(next);
        turned[next] = stick;
        stick->runAction(engine::EaseBounceInOut::create(engine::RotateBy::create(kRotateDuration, Stick::kDegreesPerAngle)));
    }
    sticks = std::move(turned);

    // A turn started before the last one ended must not be unlocked by the older timer.
    stopActionByTag(kIdleActionTag);
    auto* unlock = engine::Sequence::create(engine::DelayTime::create(kRotateDuration),
                                            engine::CallFunc::create([this] { isIdle = true; }));
    unlock->setTag(kIdleActionTag);
    runAction(unlock);

    const float scale = GameManager::getInstance()->getScreenHeightType() == 1 ? 0.9f : 1.0f;
    AnimManager::getInstance()->createJellyEffect(this, 2, scale);
    SoundManager::getInstance()->playSound("stick_place.mp3");
}

void SticksCell::setGrenadeEnabled(bool enabled) {
    if (enabled) {
        if (sticks.empty()) return;
        isGrenadeArmed = true;
        schedule([this](float) { shakeSticks(); }, kShakeInterval, kShakeKey);
        return;
    }
    // An empty cell keeps its (clear) flag; one armed and emptied since must still stop shaking.
    if (!isGrenadeArmed && sticks.empty()) return;
    isGrenadeArmed = false;
    unschedule(kShakeKey);
    for (auto& [angle, stick] : sticks) stick->setRotation(angle * Stick::kDegreesPerAngle);
}

void SticksCell::shakeSticks() {
    // In angle order, so a seed gives each stick the same wobble on every standard library.
    for (int angle = 0; angle < Stick::kAngleCount; ++angle) {
        const auto it = sticks.find(angle);
        if (it == sticks.end()) continue;
        it->second->setRotation(angle * Stick::kDegreesPerAngle +
                                engine::Random::randomReal(-kShakeDegrees, kShakeDegrees));
    }
}

void SticksCell::updateDot() {
    if (dot) dot->setVisible(!sticks.empty());
}
