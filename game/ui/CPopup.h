#pragma once
// The base of every modal popup: a cream nine-slice panel with a close button, shown on the
// owning scene's dark overlay. It drops in from above and leaves the same way, listens for the
// game's notifications while on screen, and asks for a full-screen ad whenever it leaves.
#include <string>

#include "engine/Sprite.h"

class BaseScene;
namespace engine {
class ImageView;
}

class CPopup : public engine::Sprite {
public:
    /// Builds the panel and puts it, still out of view, on the scene's overlay (replacing any
    /// popup that was there). False when the panel frame is missing.
    using engine::Sprite::init;
    bool init(BaseScene* scene, float width, float height);

    /// Every button of the popup, the close button included, reports here. As in the scenes, it
    /// dispatches on the sender's node name, and a subclass passes names it does not know to its
    /// base class. The clicked name is kept in `clickedButtonName` for onHide, which acts on it
    /// after the exit animation.
    virtual void onClick(engine::Ref* sender);
    virtual void onNewCustomEvent(std::string name);
    /// Runs once after the exit animation, just before the popup is removed.
    virtual void onHide();
    virtual void show();
    virtual void hide();

    void onEnter() override;
    void onExit() override;

    bool getIsShown() const { return isShown; }
    const std::string& getClickedButtonName() const { return clickedButtonName; }
    float getPopupScale() const { return popupScale; }

protected:
    CPopup();
    engine::ImageView* overlay() const;
    /// Lets the backdrop take (and swallow) touches, and fades it to `opacity` over `seconds`.
    void dimOverlay(uint8_t opacity, float seconds);
    /// Stops the backdrop taking touches and fades it out after 0.1 s.
    void undimOverlay();
    /// The end of every exit: backdrop off, onHide(), then removal.
    void finishHide();

    BaseScene* scene = nullptr;
    engine::Size visibleSize;
    engine::Size panelSize;
    int screenHeightType = 3;
    float popupScale = 0.9f;
    bool isShown = false;
    std::string clickedButtonName;
};
