#include "frame_setup.h"

#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/GameScene.h"
#include "game/progress/SavedGame.h"
#include "tools/autoplay/Gestures.h"
#include "tools/autoplay/SceneQueries.h"

namespace bench {
namespace {

// Row 1 in colour 2 (slot 2), column 1 in colour 1 (slot 0), the main diagonal in colour 0
// (slot 3) and the other in colour 3 (slot 1); the centre holds the diagonal's stick and the
// piece of slot 0 brings the other three.
constexpr const char* kBoard =
    R"({"cells":[[{"a":3,"c":0}],[{"a":0,"c":1}],[{"a":1,"c":3}],[{"a":2,"c":2}],[{"a":3,"c":0}],)"
    R"([{"a":2,"c":2}],[{"a":1,"c":3}],[{"a":0,"c":1}],[{"a":3,"c":0}]],)"
    R"("options":[[{"a":0,"c":1},{"a":1,"c":3},{"a":2,"c":2}],[{"a":0,"c":4}]]})";

// The same lines with all four of the centre's sticks one quarter turn short.
constexpr const char* kTapCells =
    R"({"cells":[[{"a":3,"c":0}],[{"a":0,"c":1}],[{"a":1,"c":3}],[{"a":2,"c":2}],)"
    R"([{"a":3,"c":1},{"a":0,"c":3},{"a":1,"c":2},{"a":2,"c":0}],)"
    R"([{"a":2,"c":2}],[{"a":1,"c":3}],[{"a":0,"c":1}],[{"a":3,"c":0}]]})";

constexpr int kCentre = 4;
constexpr int kSettleLimit = 180;

bool boardEmpty(const GameScene& scene) {
    for (int c = 0; c < GameScene::kCellCount; ++c)
        if (const SticksCell* cell = scene.getCell(c); !cell || !cell->isEmpty()) return false;
    return true;
}

}  // namespace

void settle(engine::HeadlessLoop& loop, GameScene& scene) {
    for (int i = 0; i < kSettleLimit; ++i) {
        bool idle = true;
        for (int c = 0; c < GameScene::kCellCount; ++c) idle = idle && scene.getCell(c) && scene.getCell(c)->isIdle();
        for (int p = 0; p < GameScene::kOptionCount; ++p)
            idle = idle && scene.getOptionPiece(p) && scene.getOptionPiece(p)->isIdle();
        if (idle) return;
        loop.stepFrame();
    }
}

namespace {

GameScene* startEndless(engine::HeadlessLoop& loop, const char* saved) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setStringForKey("endless_progress", saved);
    store->flush();
    GameScene* scene = GameScene::createScene(kGameModeEndless);
    if (!scene) return nullptr;
    engine::Director::getInstance()->replaceScene(scene);
    loop.runFrames(2);
    if (autoplay::runningGameScene() != scene) return nullptr;
    settle(loop, *scene);
    return scene;
}

}  // namespace

GameScene* startFourLineGame(engine::HeadlessLoop& loop) { return startEndless(loop, kBoard); }

GameScene* startEmptyGame(engine::HeadlessLoop& loop) { return startEndless(loop, R"({"cells":[],"options":[]})"); }

bool placeFourLinePiece(engine::HeadlessLoop& loop, GameScene& scene) {
    SticksGroup* piece = scene.getOptionPiece(0);
    SticksCell* centre = scene.getCell(kCentre);
    if (!piece || !centre || piece->getStickCount() != 3) return false;
    return autoplay::dragPieceOnto(loop, *piece, *centre) && boardEmpty(scene);
}

bool armFourLineTap(GameScene& scene) {
    if (!boardEmpty(scene)) return false;
    const std::optional<SavedGame> cells = readSavedGame(kTapCells);
    if (!cells) return false;
    for (int c = 0; c < GameScene::kCellCount; ++c) scene.restoreCell(c, cells->cells[c]);
    return true;
}

bool tapCentre(engine::HeadlessLoop& loop, GameScene& scene) {
    SticksCell* centre = scene.getCell(kCentre);
    if (!centre || !centre->isIdle()) return false;
    // Down, then up: the clear happens in the frame of the release, as with a placement.
    loop.touchDown(autoplay::worldCentre(centre));
    loop.touchUp(autoplay::worldCentre(centre));
    return boardEmpty(scene);
}

size_t runningSceneNodes() { return autoplay::countNodes(engine::Director::getInstance()->getRunningScene()); }

}  // namespace bench
