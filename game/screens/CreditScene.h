#pragma once
// Who made the game and whose work it uses: a title and twelve lines in four groups that fade in
// one after another. Back (key or button) returns home.
#include <array>
#include <string>

#include "game/screens/BaseScene.h"

namespace engine {
class LayerColor;
}

class CreditScene : public BaseScene {
public:
    static constexpr float kFirstLineDelay = 0.54f;
    static constexpr float kLineDelayStep = 0.09f;
    static constexpr float kLineFade = 0.5f;
    static constexpr size_t kLineCount = 12;

    enum class LineKind { Heading, Name, Web };
    struct Line {
        const char* text;
        LineKind kind;
    };
    /// The twelve lines, top to bottom.
    static const std::array<Line, kLineCount>& lines();

    struct PanelLayout {
        float height;
        float scale;
    };
    /// The panel for the space between the header and the bottom margin: 1000 high and shrunk
    /// when there is less room, else growing with 90 % of the extra room up to 1300.
    static PanelLayout panelLayout(float available);

    static CreditScene* createScene();

    bool init() override;
    void onExit() override;
    void onClick(engine::Ref* sender) override;
    void onNewCustomEvent(std::string name) override;
    void onBackButtonPressed() override;
    void onActionBack();

    engine::LayerColor* getPanel() const { return panel; }
    /// Line i (0–11) of the panel, or null.
    engine::Node* getLine(size_t i) const;

protected:
    CreditScene() = default;

private:
    void addPanel();
    void addBackButton();
    void addLines();

    engine::LayerColor* panel = nullptr;
    bool leaving = false;
};
