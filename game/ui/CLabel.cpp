/*
 * Sets up a TTF label with font, text and centring in one call, and sends both colour setters to
 * the text colour, the packed one by way of the Color3B one.
 */
#include "game/ui/CLabel.h"

#include <new>

#include "game/ui/PackedColor.h"

CLabel* CLabel::create(const std::string& text, float fontSize, const std::string& fontFile) {
    auto* label = new (std::nothrow) CLabel();
    if (!label) return nullptr;
    // The result can be ignored because this init returns true on every path, even when the font
    // did not load.
    label->init(text, fontSize, fontFile);
    label->autorelease();
    return label;
}

CLabel::~CLabel() = default;

bool CLabel::init(const std::string& text, float fontSize, const std::string& fontFile) {
    engine::Label::init();
    engine::TTFConfig config;
    config.fontFilePath = fontFile;
    config.fontSize = fontSize;
    // A font that cannot load still leaves a label; it just draws nothing.
    setTTFConfig(config);
    setString(text);
    setHorizontalAlignment(engine::TextHAlignment::Center);
    setVerticalAlignment(engine::TextVAlignment::Center);
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void CLabel::setColor(const engine::Color3B& color) { setTextColor(engine::Color4B(color, 255)); }

void CLabel::setColor(unsigned packed) { setColor(colorFromPacked(packed)); }
