#pragma once
// Reading the running game through the public accessors of its scenes and nodes.
#include <cstddef>
#include <string>

#include "engine/Types.h"
#include "tools/autoplay/BoardPlanner.h"

namespace engine {
class Node;
}
class GameScene;
class SticksGroup;

namespace autoplay {

/// Nodes in the tree under `root`, itself included.
size_t countNodes(const engine::Node* root);
/// The topmost visible node of that name: the running scene first, then the overlay root.
engine::Node* findVisibleByName(const std::string& name);
/// Centre of a node's world bounding box.
engine::Vec2 worldCentre(const engine::Node* node);
/// A node's position in world (design) units.
engine::Vec2 worldPosition(const engine::Node* node);
/// The running play scene, or null.
GameScene* runningGameScene();
/// Cells, offered pieces and the game's own fitting test for every pair.
BoardSnapshot readBoard(const GameScene& scene);

}  // namespace autoplay
