// Whether the game is over (limit reached or board stuck) and what ending it does.
#include "game/board/BoardRules.h"
#include "game/play/GameScene.h"

std::vector<int> GameScene::getCommonElements(const std::vector<std::vector<int>>& lists) {
    return board::commonElements(lists);
}

bool GameScene::containsCommonColors(const std::vector<std::vector<int>>& lists) {
    return board::containsCommonColors(lists);
}

std::pair<bool, std::string> GameScene::isGameOver() {
    if (gameMode == kGameModeTimed && secondsLeft < 1) return {true, kReasonTimeOut};
    if (gameMode == kGameModeMoves && movesLeft <= 0) return {true, kReasonNoMoves};
    if (board::isStuck(getBoard(), getOfferedPieces())) return {true, kReasonNoMoves};
    return {false, {}};
}

void GameScene::checkGameOver(float) {
    if (gameOverShown || cells.size() != static_cast<size_t>(kCellCount)) return;
    const auto [over, reason] = isGameOver();
    if (!over) return;
    gameOverShown = true;

    LevelManager* levels = LevelManager::getInstance();
    // Points still on their way to the score label belong to this game, not the next.
    if (pendingPoints > 0) levels->setScore(gameMode, board::addPoints(levels->getScore(gameMode), pendingPoints));
    pendingPoints = 0;
    const int score = levels->getScore(gameMode);
    if (gameMode == kGameModeEndless) {
        levels->discardProgress();
    } else {
        // Only the endless game is saved; a moves or timed game leaves it alone.
        levels->setScore(gameMode, 0);
    }
    showGameOver(score, reason);
}
