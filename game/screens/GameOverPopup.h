#pragma once
// Shown when a game ends: the reason, the mode, the final and the best score, the leaderboard and
// the way home. It has no visible panel: its elements fade in one after another over the darkened
// play scene, and it leaves without moving.
#include <string>

#include "game/progress/LevelManager.h"
#include "game/ui/CPopup.h"

namespace engine {
class Layer;
}

class GameOverPopup : public CPopup {
public:
    static constexpr float kElementFade = 0.2f;
    static constexpr float kLayerFadeDelay = 0.2f;
    static constexpr float kLayerFade = 1.0f;
    static constexpr float kExitDelay = 0.2f;

    /// Null when the popup cannot be built on `scene`; the caller shows it at once.
    static GameOverPopup* createPopup(BaseScene* scene, GameMode mode, int score, std::string reason);

    using CPopup::init;
    using engine::Sprite::init;
    bool init(BaseScene* scene);

    void onClick(engine::Ref* sender) override;
    void onNewCustomEvent(std::string name) override;
    /// The leaderboard button opens the leaderboard and stays; every other way out goes home.
    void onHide() override;
    void show() override;
    void hide() override;

    engine::Layer* getContentLayer() const { return contentLayer; }
    GameMode getMode() const { return mode; }
    int getScore() const { return score; }
    const std::string& getReason() const { return reason; }

    /// The icon frame of a mode; an unknown mode gets the endless one.
    static const char* modeIconFrame(GameMode mode);
    /// How far the layout moves down on the taller screens (types 4 and 5).
    static float layoutDrop(int screenHeightType);

protected:
    GameOverPopup(GameMode mode, int score, std::string reason);

private:
    void addElements();

    engine::Layer* contentLayer = nullptr;
    GameMode mode;
    int score;
    std::string reason;
};
