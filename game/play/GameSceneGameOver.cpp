// Whether the game is over (limit reached or board stuck) and what ending it does.
#include "game/board/BoardRules.h"
#include "game/play/GameScene.h"

std::vector<int> GameScene::getCommonElements(const std::vector<std::vector<int>>& lists) {
    return board::commonElements(lists);
}

bool GameScene::containsCommonColors(const std::vector<std::vector<int>>& lists) {
    return board::containsCommonColors(lists);
}

std::pair<bool, std::string> GameScene::isGameOver() { return getGame().endTest(); }

void GameScene::checkGameOver(float) {
    if (gameOverShown || cells.size() != static_cast<size_t>(kCellCount)) return;
    const bool pointsFlying = getGame().pointsInFlight > 0;
    const model::Ending ending = recorder.checkEnd();
    if (!ending.over) return;
    gameOverShown = true;

    LevelManager* levels = LevelManager::getInstance();
    // Points still on their way to the score label belong to this game, not the next.
    if (pointsFlying) levels->setScore(gameMode, ending.score);
    const int score = ending.score;
    if (gameMode == kGameModeEndless) {
        levels->discardProgress();
    } else {
        // Only the endless game is saved; a moves or timed game leaves it alone.
        levels->setScore(gameMode, 0);
    }
    finishRecord();
    showGameOver(score, ending.reason);
}
