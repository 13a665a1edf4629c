#pragma once
// The base of the popups with no visible panel (game over, level up): their elements sit on one
// content layer over the darkened scene and fade in one after another, and they leave without
// moving. Buttons named "close", "leaderboard" and "continue" lead out.
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"
#include "game/ui/CPopup.h"

class CButton;
namespace engine {
class Layer;
class Node;
}  // namespace engine

class FullScreenPopup : public CPopup {
public:
    static constexpr float kElementFade = 0.2f;
    static constexpr float kLayerFadeDelay = 0.2f;
    static constexpr float kLayerFade = 1.0f;
    static constexpr float kExitDelay = 0.2f;

    void onClick(engine::Ref* sender) override;
    /// Plays the entrance sound and starts the fade-in; once.
    void show() override;
    void hide() override;

    engine::Layer* getContentLayer() const { return contentLayer; }

    /// How far the layout moves down on the taller screens (types 4 and 5).
    static float layoutDrop(int screenHeightType);

protected:
    explicit FullScreenPopup(std::string entranceSound);

    /// The popup over the whole visible area with an empty content layer; the panel's close
    /// button is hidden (addBackButton gives the scene-style one). False when it cannot be built.
    bool initFullScreen(BaseScene* scene);
    /// Elements fade in in the order they were added, not in their draw order.
    void addElement(engine::Node* element, int z = 0);
    /// The scene-style back button on the header's button line, named "close".
    void addBackButton();
    void addLeaderboardButton(engine::Vec2 at);
    void addContinueButton(engine::Vec2 at, float captionSize);

private:
    void bindClick(CButton* button, const std::string& name);

    std::string entranceSound;
    engine::Layer* contentLayer = nullptr;
    std::vector<engine::RefPtr<engine::Node>> fadeOrder;
};
