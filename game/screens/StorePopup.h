#pragma once
// Where coins are earned: a rewarded video worth 300 coins, and the balance, which follows every
// change while the popup is open.
#include <string>

#include "game/ui/CPopup.h"

class StorePopup : public CPopup {
public:
    static constexpr float kPanelWidth = 720;
    static constexpr float kPanelHeight = 950;
    static constexpr const char* kCoinLabelName = "coin";

    /// Null when the popup cannot be built on `scene`; callers show it at once.
    static StorePopup* createPopup(BaseScene* scene);

    using CPopup::init;
    using engine::Sprite::init;
    bool init(BaseScene* scene);

    /// "watch_ad" asks for a video and stays open; "close" hides.
    void onClick(engine::Ref* sender) override;
    /// "notif_1" redraws the balance.
    void onNewCustomEvent(std::string name) override;
    void onHide() override;

    /// "300 Coins": the reward text of the video row.
    static std::string rewardText(int coins);

protected:
    StorePopup() = default;

private:
    void addTitle();
    void addVideoRow();
    void addBalance();
};
