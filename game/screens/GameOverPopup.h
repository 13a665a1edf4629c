#pragma once
// Shown when a game ends: the reason, the mode, the final and the best score, the leaderboard and
// the way home. It has no visible panel: its elements fade in one after another over the darkened
// play scene, and it leaves without moving.
#include <string>

#include "game/progress/LevelManager.h"
#include "game/screens/FullScreenPopup.h"

class GameOverPopup : public FullScreenPopup {
public:
    /// Null when the popup cannot be built on `scene`; the caller shows it at once.
    static GameOverPopup* createPopup(BaseScene* scene, GameMode mode, int score, std::string reason);

    using CPopup::init;
    using engine::Sprite::init;
    bool init(BaseScene* scene);

    /// The leaderboard button opens the leaderboard and stays; every other way out goes home.
    void onHide() override;

    GameMode getMode() const { return mode; }
    int getScore() const { return score; }
    const std::string& getReason() const { return reason; }

    /// The icon frame of a mode; an unknown mode gets the endless one.
    static const char* modeIconFrame(GameMode mode);

protected:
    GameOverPopup(GameMode mode, int score, std::string reason);

private:
    void addElements();

    GameMode mode;
    int score;
    std::string reason;
};
