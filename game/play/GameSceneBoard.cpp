// Board layout, restoring a saved endless game, dealing new pieces and the colour census.
#include "engine/Log.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/GameScene.h"
#include "game/progress/SavedGame.h"
#include "game/ui/AnimManager.h"

namespace {
rapidjson::Value toRecords(const SavedSticks& sticks, rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value records(rapidjson::kArrayType);
    for (const SavedStick& stick : sticks) {
        rapidjson::Value record(rapidjson::kObjectType);
        record.AddMember("a", stick.angle, allocator);
        record.AddMember("c", stick.color, allocator);
        records.PushBack(record, allocator);
    }
    return records;
}
}  // namespace

void GameScene::loadGameBoard() {
    layOutCells();
    if (gameMode == kGameModeEndless) restoreProgress();
    fillOptions();
    if (gameMode == kGameModeTimed) schedule([this](float dt) { updateTime(dt); }, 1.0f, kUpdateTimeKey);
}

void GameScene::layOutCells() {
    layout = BoardLayout::compute(visibleSize.width, visibleSize.height, screenHeightType, headerHeight, bottomMargin);
    controlRowY = layout.controlRowY;
    optionRowY = layout.optionRowY;
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            SticksCell* cell = SticksCell::create(kCellColor);
            if (!cell) {
                // Without its atlas the board cannot be drawn; the rest of the scene still works.
                engine::logError("play", "cannot create a board cell");
                return;
            }
            cell->setPosition(layout.columnX(column), layout.rowY(row));
            mainLayer->addChild(cell, 0);
            cells.emplace_back(cell);
            addTouchEventsToSticksCell(cell);
            AnimManager::getInstance()->createJellyEffect(cell, 1, jellyScale());
        }
    }
}

void GameScene::restoreProgress() {
    std::string error;
    std::optional<SavedGame> saved = readSavedGame(LevelManager::getInstance()->getProgress(), &error);
    if (saved) {
        restoreFrom(*saved);
    } else if (!error.empty()) {
        // The stored text is left as it is: the next save replaces it.
        engine::logError("play", error + "; starting a fresh board");
    }
}

void GameScene::restoreFrom(const SavedGame& saved) {
    rapidjson::Document scratch;
    auto& allocator = scratch.GetAllocator();
    if (saved.hasCells) {
        for (size_t i = 0; i < saved.cells.size() && i < cells.size(); ++i)
            cells[i]->restoreSticks(toRecords(saved.cells[i], allocator));
    }
    if (saved.hasOptions) {
        for (size_t i = 0; i < saved.options.size() && i < static_cast<size_t>(kOptionCount); ++i) {
            const int slot = static_cast<int>(i);
            // An entry with no usable stick gives no piece; the slot is dealt afresh.
            if (SticksGroup* group = SticksGroup::restore(toRecords(saved.options[i], allocator), getOptionSlotPosition(slot)))
                offerPiece(group, slot, 0);
        }
    }
}

void GameScene::fillOptions() {
    for (int slot = 0; slot < kOptionCount; ++slot) {
        if (optionSlotFilled[slot]) continue;
        SticksGroup* group = SticksGroup::create(getUsedColorSticksCount(), getOptionSlotPosition(slot), gameMode);
        if (!group) {
            engine::logError("play", "cannot deal a piece");
            continue;
        }
        offerPiece(group, slot, 1);
    }
}

void GameScene::offerPiece(SticksGroup* group, int slot, int zOrder) {
    group->setTag(slot);
    mainLayer->addChild(group, zOrder);
    addTouchEventsToSticksGroup(group);
    AnimManager::getInstance()->createJellyEffect(group, 2, jellyScale());
    optionSlotFilled[slot] = true;
}

ColorCounts GameScene::getUsedColorSticksCount() const {
    ColorCounts counts;
    for (const auto& cell : cells) {
        for (int angle = 0; angle < Stick::kAngleCount; ++angle) {
            const int color = cell->getStickColor(angle);
            if (color == Stick::kNoColor || color == Stick::kMagicColor) continue;
            ++counts[color];
        }
    }
    return counts;
}

engine::Vec2 GameScene::getOptionSlotPosition(int slot) const { return {layout.slotX(slot), optionRowY}; }

SticksGroup* GameScene::getOptionPiece(int slot) const {
    return dynamic_cast<SticksGroup*>(mainLayer->getChildByTag(slot));
}

SticksCell* GameScene::getCell(int index) const {
    if (index < 0 || index >= static_cast<int>(cells.size())) return nullptr;
    return cells[index].get();
}

int GameScene::getCellIndex(const SticksCell* cell) const {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].get() == cell) return static_cast<int>(i);
    return -1;
}
