// Complete lines through a changed cell: clearing them with their effects, scoring, the moves
// counter and the delayed game-over check.
#include "engine/Actions.h"
#include "engine/Label.h"
#include "game/board/SticksCell.h"
#include "game/board/BoardRules.h"
#include "game/play/GameScene.h"
#include "game/play/LineEffects.h"

namespace {
// Longer than kScoreFlipLanding (1.2 s), so the points of the match are stored before the check
// runs.
constexpr float kCheckDelayAfterMatch = 1.5f;
constexpr float kCheckDelay = 0.5f;
}  // namespace

bool GameScene::isColorsMatched(const std::vector<int>& colors) { return board::colorsMatch(colors); }

void GameScene::handleStickCellUpdated(SticksCell* cell, const model::Step& step) {
    if (getCellIndex(cell) < 0) return;
    float checkDelay = kCheckDelay;
    if (!step.lines.empty()) {
        for (const board::Line& line : step.lines) handleSticksMatched({line.cells.begin(), line.cells.end()}, line.slot);
        flipScore(step.points);
        checkDelay = kCheckDelayAfterMatch;
    }
    if (step.moveCounted) updateModeValue(movesLeft);
    scheduleOnce([this](float dt) { checkGameOver(dt); }, checkDelay, kCheckGameOverKey);
}

void GameScene::flipScore(int points) {
    auto addPoints = [this, points] {
        // A game that ended meanwhile has counted these points already, and so has a scene that
        // was left.
        if (gameOverShown || flightsCancelled) return;
        recorder.land(points);
        const int total = getGame().score;
        LevelManager* levels = LevelManager::getInstance();
        // A background save may have stored the points in flight already.
        if (total >= scoreStoredEarly || levels->getScore(gameMode) < total) levels->setScore(gameMode, total);
        if (auto* label = dynamic_cast<engine::Label*>(headerBar->getChildByName("score")))
            label->setString(std::to_string(total));
    };
    engine::Node* label = headerBar->getChildByName("score");
    if (!label) {
        runAction(engine::Sequence::create(engine::DelayTime::create(play::kScoreFlipLanding), engine::CallFunc::create(addPoints)));
        return;
    }
    play::flipScoreLabel(label, addPoints);
}

void GameScene::settleScore() {
    if (gameOverShown || flightsCancelled) return;
    flightsCancelled = true;
    const int inFlight = getGame().pointsInFlight;
    if (inFlight <= 0) return;
    recorder.land(inFlight);
    LevelManager::getInstance()->setScore(gameMode, getGame().score);
}

void GameScene::handleSticksMatched(const std::vector<int>& cellIndices, int angle) {
    std::vector<SticksCell*> line;
    for (int index : cellIndices) line.push_back(getCell(index));
    play::clearLine(mainLayer, this, line, angle, play::scoreTarget(mainLayer, headerBar));
}
