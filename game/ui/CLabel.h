#pragma once
// The game's text label: a TTF label centred both ways on its position. Its colour setters set the
// glyph colour; the node's own tint stays white.
#include <string>

#include "engine/Label.h"

class CLabel : public engine::Label {
public:
    /// Null only when allocation fails; a font that cannot load gives a label that shows nothing.
    static CLabel* create(const std::string& text, float fontSize, const std::string& fontFile);
    ~CLabel() override;

    using engine::Label::init;
    bool init(const std::string& text, float fontSize, const std::string& fontFile);

    /// Text colour (r, g, b, 255); overrides the node tint on purpose so tinting a label colours its text.
    void setColor(const engine::Color3B& color) override;
    /// The same for a packed 0xRRGGBB colour.
    void setColor(unsigned packed);

protected:
    CLabel() = default;
};
