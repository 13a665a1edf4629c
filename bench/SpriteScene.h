#pragma once
// The sprite-throughput scene, the same in the window's benchmark and the page's: sprites of the
// one atlas scattered over the screen, each turning and tinted.
#include <string>
#include <vector>

#include "engine/Scene.h"

namespace bench {

/// Icon-sized frames, as a game screen mostly draws.
extern const std::vector<std::string> kIconFrames;

/// `count` sprites cycling through `frames`, placed by the shared random generator; nullptr when a
/// frame is not in the atlas.
engine::Scene* turningSprites(int count, engine::Size visible, const std::vector<std::string>& frames);

}  // namespace bench
