// Writing the endless game, and the record every game leaves; reading the saved game back is part
// of the board layout.
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "game/platform/PlatformBridge.h"
#include "game/play/GameScene.h"
#include "game/progress/GameRecords.h"
#include "game/progress/SavedGame.h"

// Copies the model into a SavedGame, stores its text through LevelManager, and files the record of
// a finished game. Both writers do nothing until all kCellCount cells exist, so a board not yet
// laid out is never written.
SavedGame GameScene::buildSavedGame() const {
    SavedGame saved;
    saved.hasCells = true;
    saved.hasOptions = true;
    const model::Game& game = getGame();
    for (size_t i = 0; i < saved.cells.size(); ++i) saved.cells[i] = game.board.cells[i];
    for (const std::optional<board::Piece>& piece : game.pieces)
        if (piece) saved.options.push_back(*piece);
    return saved;
}

void GameScene::saveProgress() {
    // checkGameOver discards the endless progress once gameOverShown is set; a save after that
    // would bring the ended game back.
    if (gameOverShown || cells.size() != static_cast<size_t>(kCellCount)) return;
    LevelManager::getInstance()->setProgress(writeSavedGame(buildSavedGame()));
}

void GameScene::finishRecord() {
    // The finished() test makes a second call harmless: one game is recorded once.
    if (recorder.finished() || cells.size() != static_cast<size_t>(kCellCount)) return;
    const model::Record& record = recorder.finish(frame);
    std::string error;
    if (!saveGameRecord(engine::FileUtils::getInstance()->getWritablePath(), record, &error))
        engine::logError("play", "the game's record is not kept: " + error);
    // The platform receives the record even when the file could not be written.
    PCGameRecordFinished(model::writeRecord(record));
}
