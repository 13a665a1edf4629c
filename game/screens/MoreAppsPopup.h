#pragma once
// Invites the player to the maker's other games; "Sure!" opens the store's developer page and
// the popup stays until closed.
#include <string>

#include "game/ui/CPopup.h"

class MoreAppsPopup : public CPopup {
public:
    static constexpr float kPanelSide = 640;

    /// Null when the popup cannot be built on `scene`; the caller shows it.
    static MoreAppsPopup* createPopup(BaseScene* scene);

    using CPopup::init;
    using engine::Sprite::init;
    bool init(BaseScene* scene);

    void onClick(engine::Ref* sender) override;
    void onNewCustomEvent(std::string name) override;
    void onHide() override;

protected:
    MoreAppsPopup() = default;
};
