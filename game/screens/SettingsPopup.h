#pragma once
// Behind the settings button: the sound switch, the credits, support, sharing and the colour
// marks switch.
#include <string>

#include "game/ui/CPopup.h"

class SettingsPopup : public CPopup {
public:
    static constexpr float kPanelSide = 640;
    /// Name of the sound button's text, found again when the switch flips.
    static constexpr const char* kSoundTextName = "txt";

    /// Null when the popup cannot be built on `scene`; the caller shows it.
    static SettingsPopup* createPopup(BaseScene* scene);

    using CPopup::init;
    using engine::Sprite::init;
    bool init(BaseScene* scene);

    void onClick(engine::Ref* sender) override;
    void onNewCustomEvent(std::string name) override;
    /// The credits open only once the popup has left.
    void onHide() override;

protected:
    SettingsPopup() = default;

private:
    struct Row {
        const char* name;
        int tint;
        float y;
        const char* icon;
        float iconX;
        float iconScale;
        std::string text;
        float textX;
    };
    void addTitle();
    void addRow(const Row& row);
    void toggleSound(engine::Node* button);
    void toggleColourMarks(engine::Node* button);
};
