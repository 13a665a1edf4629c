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

void GameScene::handleStickCellUpdated(SticksCell* cell) {
    const int k = getCellIndex(cell);
    // A cell without an index ends here and costs no move.
    if (k < 0) return;

    const std::vector<board::Line> matched = board::completeLinesThrough(getBoard(), k);
    float checkDelay = kCheckDelay;
    if (!matched.empty()) {
        for (const board::Line& line : matched) handleSticksMatched({line.cells.begin(), line.cells.end()}, line.slot);
        // Lines completed by one move are scored together by their number, with a single flip of
        // the label.
        flipScore(board::pointsForLines(static_cast<int>(matched.size())));
        checkDelay = kCheckDelayAfterMatch;
    }

    if (gameMode == kGameModeMoves) {
        // A move is spent whether or not it completed a line.
        --movesLeft;
        updateModeValue(movesLeft);
    }
    scheduleOnce([this](float dt) { checkGameOver(dt); }, checkDelay, kCheckGameOverKey);
}

void GameScene::flipScore(int points) {
    // Holds points that are shown as earned but not yet stored. With matches of 10 and 20 in quick
    // succession it reaches 30, and the first callback brings it back to 20.
    pendingPoints += points;
    auto addPoints = [this, points] {
        // A game that ended meanwhile has counted these points already.
        if (gameOverShown) return;
        pendingPoints -= points;
        LevelManager* levels = LevelManager::getInstance();
        // The stored score is read when the callback runs, not when the match was made, so
        // overlapping flips add up instead of overwriting one another.
        const int total = board::addPoints(levels->getScore(gameMode), points);
        levels->setScore(gameMode, total);
        if (auto* label = dynamic_cast<engine::Label*>(headerBar->getChildByName("score")))
            label->setString(std::to_string(total));
    };
    engine::Node* label = headerBar->getChildByName("score");
    if (!label) {
        // Without a label the points still have to be counted, after the same delay as the flip
        // would take.
        runAction(engine::Sequence::create(engine::DelayTime::create(play::kScoreFlipLanding), engine::CallFunc::create(addPoints)));
        return;
    }
    play::flipScoreLabel(label, addPoints);
}

void GameScene::handleSticksMatched(const std::vector<int>& cellIndices, int angle) {
    std::vector<SticksCell*> line;
    for (int index : cellIndices) line.push_back(getCell(index));
    play::clearLine(mainLayer, this, line, angle, play::scoreTarget(mainLayer, headerBar));
}
