#pragma once
// A finished game's record against the scene it was played in: replayed on the plain model, it
// must be consistent and give the scene's score, reason and board (as drawn) exactly.
#include <string>

class GameScene;

namespace autoplay {

/// Empty when the record agrees with the scene; else what differs.
std::string checkSceneRecord(const GameScene& scene);

}  // namespace autoplay
