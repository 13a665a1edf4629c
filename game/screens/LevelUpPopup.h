#pragma once
// Celebrates a new level during an endless game: a ring that drains and turns the old level
// number into the new one, the endless score and best, the leaderboard and "Continue". Like the
// game-over popup it has no visible panel; its elements fade in one after another.
#include <string>

#include "game/screens/FullScreenPopup.h"

namespace engine {
class Label;
class ProgressTimer;
}  // namespace engine

class LevelUpPopup : public FullScreenPopup {
public:
    static constexpr float kRingDelay = 1.0f;
    static constexpr float kRingDrain = 1.0f;
    static constexpr float kNumberFlip = 0.1f;
    /// Widest the level number may be inside the ring (in the ring's own units).
    static constexpr float kLevelNumberMaxWidth = 78.5f;

    /// Null when the popup cannot be built on `scene`; the caller shows it at once. The new
    /// level must already be stored.
    static LevelUpPopup* createPopup(BaseScene* scene);

    using CPopup::init;
    using engine::Sprite::init;
    bool init(BaseScene* scene);

    /// Only the leaderboard button does more than close: it opens the leaderboard.
    void onHide() override;

    engine::ProgressTimer* getRing() const { return ring; }
    engine::Label* getLevelNumber() const { return levelNumber; }

    /// The scale that keeps a label at most kLevelNumberMaxWidth wide (1 when it already fits).
    static float fittedScale(const engine::Label* label);

protected:
    LevelUpPopup();

private:
    void addElements();
    void addRing(float x, float y);
    void startRingAnimation();

    engine::ProgressTimer* ring = nullptr;
    engine::Label* levelNumber = nullptr;
};
