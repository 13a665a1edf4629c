#include "tools/autoplay/SceneQueries.h"

#include "game/board/BoardRules.h"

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
    // What is on the board comes from the game itself; the nodes only say whether they take a
    // touch now.
    const model::Game& game = scene.getGame();
    BoardSnapshot board;
    for (int c = 0; c < kCells; ++c) {
        board.cells[c] = game.board.cells[c].colors;
        const SticksCell* cell = scene.getCell(c);
        board.cellIdle[c] = cell && cell->isIdle();
    }
    for (int p = 0; p < kPieces; ++p) {
        const SticksGroup* piece = scene.getOptionPiece(p);
        if (!game.pieces[p] || !piece) continue;
        // The piece as it lies now (a hover turn may have turned it), which is what a drop fits.
        board.pieces[p] = piece->getModel().colors;
        board.pieceIdle[p] = piece->isIdle();
        for (int c = 0; c < kCells; ++c) board.fitSteps[p][c] = board::fitSteps(game.board.cells[c], piece->getModel());
    }
    return board;
}

}  // namespace autoplay
