#pragma once
// A play scene on the headless engine, with helpers to lay out a board, offer chosen pieces and
// drag them with real touches.
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/GameScene.h"
#include "game/progress/LevelManager.h"
#include "game/progress/SavedGame.h"
#include "support/GameFixture.h"

class PlayFixture : public testsupport::GameFixture {
protected:
    // A lifted piece grabbed at its centre rides this far above the finger.
    static constexpr float kRide = 150;

    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(loadAtlas());
    }

    GameScene* startGame(int mode) {
        GameScene* created = GameScene::createScene(mode);
        EXPECT_NE(created, nullptr);
        runScene(created);
        scene = created;
        // Let the opening wobbles settle, so boxes and scales are at rest.
        runSeconds(1.1);
        return created;
    }

    SticksCell* cell(int k) const { return scene->getCell(k); }
    SticksGroup* piece(int slot) const { return scene->getOptionPiece(slot); }
    engine::Vec2 worldOf(const engine::Node* node) const {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    /// Fills cell k from records such as R"([{"a":2,"c":3}])".
    void putSticks(int k, const std::string& records) {
        const std::optional<board::Cell> sticks = readStickRecords(records);
        ASSERT_TRUE(sticks.has_value()) << records;
        scene->restoreCell(k, *sticks);
    }

    /// Fills every cell: one records text per cell, board order.
    void putBoard(const std::vector<std::string>& board) {
        for (size_t k = 0; k < board.size(); ++k) putSticks(static_cast<int>(k), board[k]);
    }

    /// Replaces the piece of a slot with one made from records.
    SticksGroup* offer(int slot, const std::string& records) {
        const std::optional<board::Cell> sticks = readStickRecords(records);
        SticksGroup* group = sticks ? scene->restoreOption(slot, board::Piece{*sticks}, 1) : nullptr;
        EXPECT_NE(group, nullptr) << records;
        return group;
    }

    /// Grabs the piece of `slot` at its centre, lifts it, and moves the finger so that the
    /// piece's centre comes to `centre`; the finger stays down.
    void liftTo(int slot, engine::Vec2 centre) {
        const engine::Vec2 from = worldOf(piece(slot));
        touchDown(from);
        touchMove(from + engine::Vec2(0, 10));
        runFrames(3);  // the lift
        const engine::Vec2 finger = centre - engine::Vec2(0, kRide);
        const engine::Vec2 start = from + engine::Vec2(0, 10);
        for (int i = 1; i <= 6; ++i) touchMove(start + (finger - start) * (static_cast<float>(i) / 6));
    }

    /// Drags the piece of `slot` so its centre is released over `centre`.
    void dropAt(int slot, engine::Vec2 centre) {
        liftTo(slot, centre);
        touchUp(centre - engine::Vec2(0, kRide));
    }

    void dropOnCell(int slot, int k) { dropAt(slot, worldOf(cell(k))); }

    static int timesPlayed(const std::string& file) {
        int n = 0;
        for (const auto& played : engine::AudioEngine::getPlayedFiles()) n += played == file;
        return n;
    }

    int score() const { return LevelManager::getInstance()->getScore(scene->getGameMode()); }
    std::string labelText(const std::string& name) const;

    GameScene* scene = nullptr;
};

#include "engine/Label.h"

inline std::string PlayFixture::labelText(const std::string& name) const {
    auto* label = dynamic_cast<engine::Label*>(scene->findChildByNameRecursive(name));
    return label ? label->getString() : std::string("<no label " + name + ">");
}
