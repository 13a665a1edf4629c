#pragma once
// Asks before a moves or timed game is abandoned: "Yes" goes home once the popup has left; "No",
// the close button and the back key just close it and the game goes on.
#include <string>

#include "game/ui/CPopup.h"

class LeavePopup : public CPopup {
public:
    static constexpr float kPanelSide = 640;

    /// Null when the popup cannot be built on `scene`; the caller shows it at once.
    static LeavePopup* createPopup(BaseScene* scene);

    using CPopup::init;
    using engine::Sprite::init;
    bool init(BaseScene* scene);

    /// Every button closes the popup; the first one chosen decides.
    void onClick(engine::Ref* sender) override;
    void onNewCustomEvent(std::string name) override;
    /// "yes" replaces the running scene with the home scene.
    void onHide() override;

protected:
    LeavePopup() = default;

private:
    void addAnswerButton(const std::string& name, const std::string& caption, int tint, float x);
};
