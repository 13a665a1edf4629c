#pragma once
// The skeleton every full screen but the splash shares: cream background, main layer, header bar,
// a lazily made dark overlay for popups, the layout figures of the screen shape, and the two inputs
// every screen handles alike (the game's notifications and the back key).
#include <string>

#include "engine/Events.h"
#include "engine/ImageView.h"
#include "engine/Scene.h"

class BaseScene : public engine::Scene {
public:
    bool init() override;
    void onEnter() override;
    void onExit() override;

    /// Click handler every button of the scene is bound to. It dispatches on the sender's node
    /// name: a subclass handles the names of its own buttons and hands every other name to its
    /// base class, so the names are the contract and renaming a button changes what it does.
    /// Here, "settings" opens the settings popup; other names do nothing.
    virtual void onClick(engine::Ref* sender);
    /// A notification ("notif_1", "notif_2") while the scene runs.
    virtual void onNewCustomEvent(std::string name);
    /// The back key with no popup open.
    virtual void onBackButtonPressed();

    engine::Layer* getLayer() const { return mainLayer; }
    /// The popup backdrop, made on first use: black nine-slice square over the main layer.
    engine::ImageView* getOverlayLayer();
    engine::Node* getHeaderBar() const { return headerBar; }

    const engine::Size& getVisibleSize() const { return visibleSize; }
    int getScreenHeightType() const { return screenHeightType; }
    float getHeaderHeight() const { return headerHeight; }
    float getBottomMargin() const { return bottomMargin; }
    float getHeaderButtonY() const { return headerButtonY; }

protected:
    BaseScene();

    engine::Layer* mainLayer = nullptr;
    engine::ImageView* overlayLayer = nullptr;
    engine::Node* headerBar = nullptr;
    engine::Size visibleSize{800, 1280};
    int screenHeightType = 3;
    float headerHeight = 124;
    float bottomMargin = 150;
    float headerButtonY = 0;

private:
    void onKeyReleased(engine::KeyCode key);
};

/// The two-step creation every scene class uses: construct, init, autorelease — or null.
template <typename T, typename... Args>
T* createBaseScene(Args&&... args) {
    return engine::createAndInit(new (std::nothrow) T(std::forward<Args>(args)...));
}
