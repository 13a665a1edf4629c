// Writing the endless game; reading it back is part of the board layout.
#include "game/play/GameScene.h"
#include "game/progress/SavedGame.h"

SavedGame GameScene::buildSavedGame() const {
    SavedGame saved;
    saved.hasCells = true;
    saved.hasOptions = true;
    const board::Board now = getBoard();
    for (size_t i = 0; i < saved.cells.size(); ++i) saved.cells[i] = now.cells[i];
    for (const std::optional<board::Piece>& piece : getOfferedPieces())
        if (piece) saved.options.push_back(*piece);
    return saved;
}

void GameScene::saveProgress() {
    if (gameOverShown || cells.size() != static_cast<size_t>(kCellCount)) return;
    LevelManager::getInstance()->setProgress(writeSavedGame(buildSavedGame()));
}
