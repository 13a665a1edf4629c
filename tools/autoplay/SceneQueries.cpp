/*
 * Reads the live scene tree and the play board without changing either. Lookups start again from
 * the Director on each call, so nothing is cached here.
 */
#include "tools/autoplay/SceneQueries.h"

#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/GameScene.h"

namespace autoplay {

size_t countNodes(const engine::Node* root) {
    if (!root) return 0;
    size_t count = 1;
    for (const engine::Node* child : root->getChildren()) count += countNodes(child);
    return count;
}

engine::Node* findVisibleByName(const std::string& name) {
    engine::Director* director = engine::Director::getInstance();
    // The overlay is searched only when the scene has no match, so a name present in both yields
    // the scene's node.
    if (engine::Node* found = engine::findTopmostVisible(director->getRunningScene(), name)) return found;
    return engine::findTopmostVisible(director->getOverlayRoot(), name);
}

engine::Vec2 worldCentre(const engine::Node* node) {
    const engine::Rect box = node->getWorldBoundingBox();
    return {box.getMidX(), box.getMidY()};
}

engine::Vec2 worldPosition(const engine::Node* node) {
    const engine::Node* parent = node->getParent();
    // A node's position is in its parent's space; one without a parent is taken to be in world
    // units already.
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

GameScene* runningGameScene() {
    // The cast gives null while another kind of scene, or none, is running.
    return dynamic_cast<GameScene*>(engine::Director::getInstance()->getRunningScene());
}

BoardSnapshot readBoard(const GameScene& scene) {
    BoardSnapshot board;
    for (int c = 0; c < kCells; ++c) {
        const SticksCell* cell = scene.getCell(c);
        if (!cell) continue;
        board.cells[c] = cell->getModel().colors;
        board.cellIdle[c] = cell->isIdle();
    }
    for (int p = 0; p < kPieces; ++p) {
        const SticksGroup* piece = scene.getOptionPiece(p);
        // An empty slot is skipped together with its fitSteps row, so those entries keep what a
        // new BoardSnapshot holds.
        if (!piece) continue;
        board.pieces[p] = piece->getModel().colors;
        board.pieceIdle[p] = piece->isIdle();
        for (int c = 0; c < kCells; ++c) board.fitSteps[p][c] = GameScene::canRotateToPlace(scene.getCell(c), piece);
    }
    return board;
}

}  // namespace autoplay
