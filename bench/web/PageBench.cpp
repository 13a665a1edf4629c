// What the benchmark's build of the page adds to the game: scenes to measure that a player cannot
// reach by touch, set up on request from the benchmark's script (bench/web/renderers.mjs).
#include <emscripten.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "../../tests/support/FourLineBoard.h"
#include "../SpriteScene.h"
#include "game/board/SticksCell.h"
#include "game/play/GameScene.h"
#include "game/progress/SavedGame.h"

extern "C" {

/// Replaces the running scene with `count` turning sprites of `frame` ("" for the icon mix).
EMSCRIPTEN_KEEPALIVE int tallowbrine_bench_sprites(int count, const char* frame) {
    engine::Director* director = engine::Director::getInstanceIfExists();
    if (!director || count < 1) return 0;
    const std::string name = frame ? frame : "";
    engine::Random::seed(7);
    engine::Scene* scene = bench::turningSprites(count, director->getVisibleSize(), name.empty() ? bench::kIconFrames : std::vector<std::string>{name});
    if (!scene) return 0;
    director->replaceScene(scene);
    return 1;
}

/// On the play scene: fills the four lines through the centre and clears them, as a four-line
/// placement does, so clears can overlap at any rate. 0 when no play scene runs.
EMSCRIPTEN_KEEPALIVE int tallowbrine_bench_clear() {
    engine::Director* director = engine::Director::getInstanceIfExists();
    auto* scene = director ? dynamic_cast<GameScene*>(director->getRunningScene()) : nullptr;
    if (!scene) return 0;
    for (int k = 0; k < 9; ++k) {
        const std::optional<board::Cell> sticks = readStickRecords(testsupport::kFourLineCells[size_t(k)]);
        if (!sticks || !scene->getCell(k)) return 0;
        scene->getCell(k)->restoreSticks(*sticks);
    }
    for (const testsupport::BoardLine& line : testsupport::kFourLines) scene->handleSticksMatched(line.cells, line.angle);
    return 1;
}

}  // extern "C"
