#pragma once
// The game fixture with the atlas loaded and an empty running scene to put board pieces in, so
// their actions and timers run.
#include <string>

#include "engine/Audio.h"
#include "engine/Scene.h"
#include "game/board/Board.h"
#include "game/progress/SavedGame.h"
#include "support/GameFixture.h"

/// Saved stick records read as a cell or a piece, the way a saved game's entry is read.
struct StickRecords {
    board::Cell sticks;
    operator board::Cell() const { return sticks; }
    operator board::Piece() const { return board::Piece{sticks}; }
};

class BoardFixture : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(loadAtlas());
        scene = engine::Scene::create();
        runScene(scene);
    }

    /// Reads JSON records text for restore calls, with the saved game's rules.
    static StickRecords parse(const std::string& text) {
        const std::optional<board::Cell> sticks = readStickRecords(text);
        EXPECT_TRUE(sticks.has_value()) << text;
        return {sticks.value_or(board::Cell{})};
    }

    static int timesPlayed(const std::string& file) {
        int n = 0;
        for (const auto& played : engine::AudioEngine::getPlayedFiles()) n += played == file;
        return n;
    }

    engine::Scene* scene = nullptr;
};
