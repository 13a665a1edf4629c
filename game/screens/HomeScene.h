#pragma once
// The main menu: the title, a button per play mode, the leaderboard, and a row of icon buttons
// (more apps, store, rate, settings). Back with no popup open asks the platform to leave.
#include <string>

#include "game/progress/ScreenShape.h"
#include "game/screens/BaseScene.h"

class HomeScene : public BaseScene {
public:
    static constexpr float kModeButtonSpacing = 132;
    static constexpr float kIconRowMargin = 210;
    static constexpr unsigned kIconColor = 0x489E93;  // 72, 158, 147

    static HomeScene* createScene();

    bool init() override;
    void onEnter() override;
    void onClick(engine::Ref* sender) override;
    void onNewCustomEvent(std::string name) override;
    void onBackButtonPressed() override;

    /// 0.82 on type-1 screens, 1 elsewhere.
    float getLayoutScale() const { return screenShapeFor(screenHeightType).homeLayoutScale; }

protected:
    HomeScene() = default;

private:
    void addTitle();
    void addMenuButtons();
    void addIconButtons();
};
