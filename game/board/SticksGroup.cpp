#include "game/board/SticksGroup.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "game/board/Stick.h"
#include "game/progress/LevelManager.h"

namespace {
constexpr engine::Color3B kDotColor{240, 228, 202};
constexpr float kStepDuration = 0.1f;
constexpr float kFlightDuration = 0.1f;
constexpr int kRandomShare = 60;
constexpr int kBoardShare = 40;
// Below this many sticks on the board the census says too little to steer the colours.
constexpr int kCensusThreshold = 6;
constexpr int kIdleActionTag = 0x1D1E;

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
    return make(new SticksGroup(), [&](SticksGroup* g) { return g->initDealt(colorCounts, startPos, gameMode); });
}

SticksGroup* SticksGroup::createMagicStick(const engine::Vec2& startPos) {
    return make(new SticksGroup(), [&](SticksGroup* g) { return g->initMagic(startPos); });
}

SticksGroup* SticksGroup::restore(const rapidjson::Value& records, const engine::Vec2& startPos) {
    return make(new SticksGroup(), [&](SticksGroup* g) { return g->initRestored(records, startPos); });
}

bool SticksGroup::initPiece(const engine::Vec2& position, bool tintedDot) {
    if (!Node::init()) return false;
    setContentSize({kSize, kSize});
    setAnchorPoint({0.5f, 0.5f});
    startPos = position;
    setPosition(position);
    auto* dot = engine::Sprite::createWithSpriteFrameName("dot.png");
    if (!dot) return false;
    dot->setPosition({kSize / 2, kSize / 2});
    if (tintedDot) dot->setColor(kDotColor);
    addChild(dot, 1);
    return true;
}

int SticksGroup::stickCountForRoll(int roll) {
    if (roll <= 10) return 1;
    if (roll <= 65) return 2;
    return 3;
}

int SticksGroup::maxDealtColor(int gameMode, int curGameXP) {
    if (gameMode != kGameModeEndless) return 5;
    if (curGameXP <= 10) return 3;
    if (curGameXP <= 50) return 4;
    if (curGameXP <= 150) return 5;
    return 6;
}

ColorTable SticksGroup::buildColorTable(const std::vector<std::pair<int, int>>& counts) {
    int total = 0;
    for (const auto& [color, count] : counts) total += count;
    ColorTable table;
    table.colors.push_back(kRandomColor);
    table.bounds.push_back(kRandomShare);
    for (const auto& [color, count] : counts) {
        table.colors.push_back(color);
        table.bounds.push_back(table.bounds.back() + (total == 0 ? 0 : count * kBoardShare / total));
    }
    // The integer divisions lose a little; the last entry takes it.
    table.bounds.back() = 100;
    return table;
}

ColorTable SticksGroup::censusTable(const ColorCounts& colorCounts) {
    // By colour: a hash map's order differs between standard libraries, and the table's order
    // decides which colour takes what the integer shares lose.
    std::vector<std::pair<int, int>> counts(colorCounts.begin(), colorCounts.end());
    std::sort(counts.begin(), counts.end());
    return buildColorTable(counts);
}

int SticksGroup::pickColor(const ColorTable& table, int roll) {
    for (size_t i = 0; i < table.bounds.size(); ++i) {
        if (table.bounds[i] >= roll) return table.colors[i];
    }
    return table.colors.empty() ? kRandomColor : table.colors.back();
}

bool SticksGroup::initDealt(const ColorCounts& colorCounts, const engine::Vec2& position, int gameMode) {
    if (!initPiece(position, true)) return false;

    std::array<int, Stick::kAngleCount> slots{0, 1, 2, 3};
    engine::Random::shuffle(slots.begin(), slots.end());
    const int n = stickCountForRoll(engine::Random::randomInt(1, 100));
    const int xp = gameMode == kGameModeEndless ? LevelManager::getInstance()->getCurGameXP() : 0;
    const int maxColor = maxDealtColor(gameMode, xp);

    const int total = std::accumulate(colorCounts.begin(), colorCounts.end(), 0,
                                      [](int sum, const auto& e) { return sum + e.second; });
    const ColorTable table = censusTable(colorCounts);

    for (int i = 0; i < n; ++i) {
        int color = kRandomColor;
        if (total > kCensusThreshold) color = pickColor(table, engine::Random::randomInt(1, 100));
        if (color == kRandomColor) color = engine::Random::randomInt(0, maxColor);
        if (Stick* stick = Stick::create(color, slots[i])) putStick(stick);
    }
    return true;
}

bool SticksGroup::initMagic(const engine::Vec2& position) {
    if (!initPiece(position, false)) return false;
    Stick* stick = Stick::create(Stick::kMagicColor, engine::Random::randomInt(0, Stick::kAngleCount - 1));
    if (!stick) return false;
    putStick(stick);
    return true;
}

bool SticksGroup::initRestored(const rapidjson::Value& records, const engine::Vec2& position) {
    if (!records.IsArray()) {
        engine::logError("SticksGroup", "saved piece is not a list of sticks");
        return false;
    }
    if (!initPiece(position, false)) return false;
    for (const auto& value : records.GetArray()) {
        auto record = readStickRecord(value);
        if (!record || sticks.count(record->angle)) continue;
        if (Stick* stick = Stick::create(record->color, record->angle)) putStick(stick);
    }
    if (sticks.empty()) {
        engine::logError("SticksGroup", "saved piece holds no usable stick");
        return false;
    }
    return true;
}

void SticksGroup::putStick(Stick* stick) {
    stick->setPosition({kSize / 2, kSize / 2});
    addChild(stick, 0);
    sticks[stick->getAngle()] = stick;
}

void SticksGroup::rekey(int offset) {
    std::unordered_map<int, Stick*> turned;
    for (auto& [angle, stick] : sticks) {
        const int next = (angle + offset) % Stick::kAngleCount;
        stick->setAngle(next);
        turned[next] = stick;
    }
    sticks = std::move(turned);
}

void SticksGroup::rotateWhileMove(int steps) {
    if (steps < 0 || steps > 3) {
        engine::logError("SticksGroup", engine::format("rotateWhileMove: %d is not a step count", steps));
        return;
    }
    isIdle = false;
    // Three steps clockwise look the same as one back, which is quicker to watch.
    const bool backwards = steps == 3;
    const float degrees = backwards ? -Stick::kDegreesPerAngle : steps * Stick::kDegreesPerAngle;
    const float duration = backwards ? kStepDuration : steps * kStepDuration;
    rekey(backwards ? 3 : steps);
    if (steps != 0) {
        for (auto& [angle, stick] : sticks) {
            stick->runAction(engine::EaseBounceInOut::create(engine::RotateBy::create(duration, degrees)));
        }
    }
    unlockAfter(duration);
}

void SticksGroup::unlockAfter(float seconds) {
    // A turn started before the last one ended must not be unlocked by the older timer.
    stopActionByTag(kIdleActionTag);
    auto* unlock = engine::Sequence::create(engine::DelayTime::create(seconds),
                                            engine::CallFunc::create([this] { isIdle = true; }));
    unlock->setTag(kIdleActionTag);
    runAction(unlock);
}

void SticksGroup::moveToStartPos() {
    isIdle = false;
    stopAllActions();
    runAction(engine::Sequence::create(engine::MoveTo::create(kFlightDuration, startPos), engine::CallFunc::create([this] {
                                           isIdle = true;
                                           setLocalZOrder(1);
                                       })));
}

Stick* SticksGroup::getStick(int angle) const {
    auto it = sticks.find(angle);
    return it == sticks.end() ? nullptr : it->second;
}

std::vector<int> SticksGroup::getFilledAngles() const {
    std::vector<int> flags(Stick::kAngleCount, 0);
    for (const auto& [angle, stick] : sticks) flags[angle] = 1;
    return flags;
}

bool SticksGroup::containsMagicStick() const {
    return sticks.size() == 1 && sticks.begin()->second->getStickColor() == Stick::kMagicColor;
}
