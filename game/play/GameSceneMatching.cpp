// Complete lines through a changed cell: clearing them with their effects, scoring, the moves
// counter and the delayed game-over check.
#include <map>

#include "engine/Actions.h"
#include "engine/Label.h"
#include "game/board/SticksCell.h"
#include "game/play/BoardRules.h"
#include "game/play/GameScene.h"
#include "game/play/LineEffects.h"

namespace {
// The angle that points along each kind of line.
constexpr int kRowAngle = 2;
constexpr int kColumnAngle = 0;
constexpr int kMainDiagonalAngle = 3;
constexpr int kAntiDiagonalAngle = 1;

constexpr float kCheckDelayAfterMatch = 1.5f;
constexpr float kCheckDelay = 0.5f;

int pointsFor(int lines) { return 10 * lines * lines; }
}  // namespace

bool GameScene::isColorsMatched(const std::vector<int>& colors) { return play::isColorsMatched(colors); }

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
