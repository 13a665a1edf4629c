// Complete lines through a changed cell: clearing them with their effects, scoring, the moves
// counter and the delayed game-over check.
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/play/GameScene.h"
#include "game/progress/SoundManager.h"
#include "game/ui/AnimManager.h"

namespace {
// The angle that points along each kind of line.
constexpr int kRowAngle = 2;
constexpr int kColumnAngle = 0;
constexpr int kMainDiagonalAngle = 3;
constexpr int kAntiDiagonalAngle = 1;

constexpr float kCheckDelayAfterMatch = 1.5f;
constexpr float kCheckDelay = 0.5f;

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

int pointsFor(int lines) { return 10 * lines * lines; }
}  // namespace

bool GameScene::isColorsMatched(const std::vector<int>& colors) {
    if (std::find(colors.begin(), colors.end(), Stick::kNoColor) != colors.end()) return false;
    std::vector<int> plain;
    std::copy_if(colors.begin(), colors.end(), std::back_inserter(plain), [](int c) { return c != Stick::kMagicColor; });
    return std::all_of(plain.begin(), plain.end(), [&](int c) { return c == plain.front(); });
}

void GameScene::handleStickCellUpdated(SticksCell* cell) {
    const int k = getCellIndex(cell);
    if (k < 0) return;
    const int row = k / kBoardSize;
    const int column = k % kBoardSize;

    std::vector<std::pair<int, std::vector<int>>> lines;
    lines.push_back({kRowAngle, {getVtrPos(row, 0), getVtrPos(row, 1), getVtrPos(row, 2)}});
    lines.push_back({kColumnAngle, {getVtrPos(0, column), getVtrPos(1, column), getVtrPos(2, column)}});
    if (row == column) lines.push_back({kMainDiagonalAngle, {0, 4, 8}});
    if (row + column == kBoardSize - 1) lines.push_back({kAntiDiagonalAngle, {6, 4, 2}});

    // Each line through a cell has its own angle, so no two share a stick.
    std::map<int, std::vector<int>> matched;
    for (const auto& [angle, line] : lines) {
        std::vector<int> colors;
        for (int index : line) colors.push_back(cells[index]->getStickColor(angle));
        if (isColorsMatched(colors)) matched[angle] = line;
    }

    float checkDelay = kCheckDelay;
    if (!matched.empty()) {
        for (const auto& [angle, line] : matched) handleSticksMatched(line, angle);
        flipScore(pointsFor(static_cast<int>(matched.size())));
        checkDelay = kCheckDelayAfterMatch;
    }

    if (gameMode == kGameModeMoves) {
        --movesLeft;
        updateModeValue(movesLeft);
    }
    scheduleOnce([this](float dt) { checkGameOver(dt); }, checkDelay, kCheckGameOverKey);
}

void GameScene::flipScore(int points) {
    pendingPoints += points;
    auto addPoints = [this, points] {
        // A game that ended meanwhile has counted these points already.
        if (gameOverShown) return;
        pendingPoints -= points;
        LevelManager* levels = LevelManager::getInstance();
        const int total = levels->getScore(gameMode) + points;
        levels->setScore(gameMode, total);
        if (auto* label = dynamic_cast<engine::Label*>(headerBar->getChildByName("score")))
            label->setString(std::to_string(total));
    };
    engine::Node* label = headerBar->getChildByName("score");
    if (!label) {
        runAction(engine::Sequence::create(engine::DelayTime::create(1.2f), engine::CallFunc::create(addPoints)));
        return;
    }
    label->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::ScaleTo::create(0.2f, 0, 1),
                                              engine::CallFunc::create(addPoints), engine::ScaleTo::create(0.2f, 1.1f, 1),
                                              engine::ScaleTo::create(0.1f, 1)));
}

void GameScene::handleSticksMatched(const std::vector<int>& cellIndices, int angle) {
    // 1. Where the trails fly to: the score label.
    engine::Vec2 target{visibleSize.width / 2, visibleSize.height};
    if (engine::Node* score = headerBar->getChildByName("score"))
        target = mainLayer->convertToNodeSpace(headerBar->convertToWorldSpace(score->getPosition()));

    // 2. The line's colour: its first stick that is not magic.
    engine::Color3B color = Stick::kMagicEffectColor;
    for (int index : cellIndices) {
        const Stick* stick = cells[index]->getStick(angle);
        if (stick && stick->getStickColor() != Stick::kMagicColor) {
            color = stick->getColor();
            break;
        }
    }

    // 3. Every stick bursts and sends a trail spiralling off to the score.
    float lastFlight = 0;
    for (size_t i = 0; i < cellIndices.size(); ++i) {
        SticksCell* cell = cells[cellIndices[i]].get();
        const float delay = kTrailStagger * static_cast<float>(i);
        if (Stick* stick = cell->getStick(angle)) {
            stick->showShatterEffect(color);
            cell->removeStick(angle);
        }
        const float sigma = engine::Random::randomInt(0, 1) == 1 ? 1.0f : -1.0f;

        engine::MotionStreak* trail = engine::MotionStreak::create(kTrailFade, 1, 10, color, "particleFiles/stick.png");
        if (!trail) continue;
        trail->setFastMode(false);
        trail->setPosition(cell->getPosition());
        mainLayer->addChild(trail);

        std::vector<engine::Vec2> spiral;
        spiral.reserve(kSpiralPoints);
        for (int j = 0; j < kSpiralPoints; ++j) {
            const float theta = static_cast<float>(j) * kDegreesToRadians * sigma;
            spiral.push_back({kSpiralGrowth * theta * std::cos(theta), kSpiralGrowth * theta * std::sin(theta)});
        }
        const engine::Vec2 end = trail->getPosition() + spiral.back();
        const float dy = target.y - end.y;
        engine::BezierConfig flight;
        flight.controlPoint1 = {end.x, end.y + dy / 3};
        flight.controlPoint2 = {end.x - kFlightSwing * sigma, end.y + 2 * dy / 3};
        flight.endPosition = target;
        trail->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay), engine::CardinalSplineBy::create(kSpiralDuration, spiral, kSpiralTension),
            engine::BezierTo::create(kFlightDuration, flight),
            // Gone once its ribbon has faded, or every match would leave nodes behind.
            engine::DelayTime::create(kTrailFade), engine::RemoveSelf::create()));
        lastFlight = delay + kSpiralDuration + kFlightDuration;
    }

    // 4. Rings where the trails land; 5. the two sounds.
    AnimManager::getInstance()->createRippleEffect(mainLayer, target, color, lastFlight - kRippleLead);
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f), engine::CallFunc::create([] { SoundManager::getInstance()->playSound("take_off.mp3"); }),
        engine::DelayTime::create(0.2f), engine::CallFunc::create([] { SoundManager::getInstance()->playSound("hit.mp3"); })));
}
