// Writing the endless game; reading it back is part of the board layout.
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/GameScene.h"
#include "game/progress/SavedGame.h"

namespace {
template <typename Holder>
SavedSticks sticksOf(const Holder& holder) {
    SavedSticks sticks;
    for (int angle = 0; angle < Stick::kAngleCount; ++angle) {
        if (const Stick* stick = holder.getStick(angle)) sticks.push_back({angle, stick->getStickColor()});
    }
    return sticks;
}
}  // namespace

SavedGame GameScene::buildSavedGame() const {
    SavedGame saved;
    saved.hasCells = true;
    saved.hasOptions = true;
    for (size_t i = 0; i < cells.size() && i < saved.cells.size(); ++i) saved.cells[i] = sticksOf(*cells[i]);
    for (int slot = 0; slot < kOptionCount; ++slot) {
        if (const SticksGroup* group = getOptionPiece(slot)) saved.options.push_back(sticksOf(*group));
    }
    return saved;
}

void GameScene::saveProgress() {
    if (gameOverShown || cells.size() != static_cast<size_t>(kCellCount)) return;
    LevelManager::getInstance()->setProgress(writeSavedGame(buildSavedGame()));
}
