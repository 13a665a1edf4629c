// Whether the game is over (limit reached or board stuck) and what ending it does.
#include <algorithm>

#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/GameScene.h"

std::vector<int> GameScene::getCommonElements(const std::vector<std::vector<int>>& lists) {
    if (lists.empty()) return {};
    std::vector<int> common = lists.front();
    for (size_t i = 1; i < lists.size(); ++i) {
        const std::vector<int>& other = lists[i];
        std::erase_if(common, [&](int c) { return std::find(other.begin(), other.end(), c) == other.end(); });
    }
    return common;
}

bool GameScene::containsCommonColors(const std::vector<std::vector<int>>& lists) {
    if (!getCommonElements(lists).empty()) return true;
    // Magic sticks stand in for any colour, so only the cells without one have to agree.
    std::vector<std::vector<int>> plain;
    for (const auto& list : lists) {
        if (std::find(list.begin(), list.end(), Stick::kMagicColor) == list.end()) plain.push_back(list);
    }
    if (plain.size() <= 1) return true;
    return !getCommonElements(plain).empty();
}

std::pair<bool, std::string> GameScene::isGameOver() {
    if (gameMode == kGameModeTimed && secondsLeft < 1) return {true, kReasonTimeOut};
    if (gameMode == kGameModeMoves && movesLeft <= 0) return {true, kReasonNoMoves};

    SticksGroup* first = getOptionPiece(0);
    SticksGroup* second = getOptionPiece(1);
    for (const auto& cell : cells) {
        if (cell->isEmpty()) return {false, {}};
        if (canRotateToPlace(cell.get(), first) >= 0 || canRotateToPlace(cell.get(), second) >= 0) return {false, {}};
    }

    // No piece fits: the game goes on only while some line could still be completed by turning.
    auto colorsOf = [this](std::initializer_list<int> indices) {
        std::vector<std::vector<int>> lists;
        for (int index : indices) lists.push_back(cells[index]->getStickColors());
        return lists;
    };
    for (int i = 0; i < kBoardSize; ++i) {
        if (containsCommonColors(colorsOf({3 * i, 3 * i + 1, 3 * i + 2}))) return {false, {}};
        if (containsCommonColors(colorsOf({i, i + 3, i + 6}))) return {false, {}};
    }
    if (containsCommonColors(colorsOf({0, 4, 8})) || containsCommonColors(colorsOf({2, 4, 6}))) return {false, {}};
    return {true, kReasonNoMoves};
}

void GameScene::checkGameOver(float) {
    if (gameOverShown || cells.size() != static_cast<size_t>(kCellCount)) return;
    const auto [over, reason] = isGameOver();
    if (!over) return;
    gameOverShown = true;

    LevelManager* levels = LevelManager::getInstance();
    // Points still on their way to the score label belong to this game, not the next.
    if (pendingPoints > 0) levels->setScore(gameMode, levels->getScore(gameMode) + pendingPoints);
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
