/*
 * Compares one game's written record with its scene in a fixed order, consistency, score, reason,
 * then cells, and returns text for the first mismatch only.
 */
#include "tools/autoplay/RecordCheck.h"

#include "game/board/SticksCell.h"
#include "game/model/Replay.h"
#include "game/play/GameScene.h"

namespace autoplay {

std::string checkSceneRecord(const GameScene& scene) {
    const model::Record& record = scene.getRecord();
    // Has to come first: the cell loop below dereferences the end.
    if (!record.end) return "the record has no end";
    // Replaying the written form, not the record in memory, puts the writing and reading under
    // test too.
    const model::ReplayResult result = model::replayRecord(model::writeRecord(record));
    const std::string game = result.mode + " seed " + std::to_string(result.seed) + ": ";
    if (!result.consistent) return game + result.error;
    if (result.score != scene.getGame().score)
        return game + "replayed score " + std::to_string(result.score) + ", the scene's " + std::to_string(scene.getGame().score);
    if (scene.isGameOverShown() && result.reason != scene.getGameOverReason())
        return game + "replayed reason " + result.reason + ", the scene's " + scene.getGameOverReason();
    for (int k = 0; k < board::kCellCount; ++k) {
        const SticksCell* cell = scene.getCell(k);
        if (!cell || cell->getModel() != record.end->board.cells[k]) return game + "cell " + std::to_string(k) + " differs on screen";
    }
    return {};
}

}  // namespace autoplay
