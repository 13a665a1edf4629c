#pragma once
// Asks the player to rate the game; the rate button hands over to the platform's rating flow and
// the popup stays until closed.
#include <string>

#include "game/ui/CPopup.h"

/// The layout the rate-app and more-apps popups share: a title, a picture, a two-line message
/// and one wide button, on a 640 × 640 panel.
struct InvitationContent {
    std::string title;
    std::string pictureFrame;
    std::string message;
    float buttonWidth = 400;
    std::string buttonName;
    std::string buttonText;
};

/// Fills `popup`'s panel; the button reports to the popup's onClick.
void addInvitationContent(CPopup* popup, const InvitationContent& content);

class RateAppPopup : public CPopup {
public:
    static constexpr float kPanelSide = 640;

    /// `triggeredBy` names the opener ("home_scene") and travels with the rating event.
    static RateAppPopup* createPopup(BaseScene* scene, std::string triggeredBy);

    using CPopup::init;
    using engine::Sprite::init;
    bool init(BaseScene* scene);

    void onClick(engine::Ref* sender) override;
    void onNewCustomEvent(std::string name) override;
    void onHide() override;

    const std::string& getTriggeredBy() const { return triggeredBy; }

protected:
    explicit RateAppPopup(std::string triggeredBy) : triggeredBy(std::move(triggeredBy)) {}

private:
    std::string triggeredBy;
};
