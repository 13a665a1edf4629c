#pragma once
// TTF text: font file and size, alignment, line spacing, additional letter spacing and a text
// colour separate from the node's tint. The content size is the measured text; each "\n" line is
// aligned on its own. A font that cannot be loaded logs once and draws nothing.
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Texture.h"

namespace engine {

namespace font {
class Font;
}
struct PageRegion;

enum class TextHAlignment { Left = 0, Center = 1, Right = 2 };
enum class TextVAlignment { Top = 0, Center = 1, Bottom = 2 };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
};

class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text);
    static Label* create();
    /// Closes the cached fonts and forgets which font files failed (tests, shutdown); drops the
    /// shared text pages too.
    static void resetFontCache();
    /// Whether the font file opens and draws (a damaged one says why in one log line); asks at a
    /// usual size, and keeps the answer as labels do.
    static bool canLoadFont(const std::string& fontFile);
    /// Whether the font has a glyph of its own for the character (false when it cannot be loaded).
    static bool fontDrawsCharacter(const std::string& fontFile, char32_t c);
    /// Labels draw their text from shared texture pages (on by default), so they batch together;
    /// off, each label has a texture of its own. For comparisons.
    static void setSharedPagesEnabled(bool enabled);
    static bool isSharedPagesEnabled();
    ~Label() override;
    bool init() override;

    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return config_; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setHorizontalAlignment(TextHAlignment a);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment a);
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    void setAlignment(TextHAlignment h, TextVAlignment v) { setHorizontalAlignment(h); setVerticalAlignment(v); }
    /// Extra space between lines, design units (may be negative).
    void setLineSpacing(float spacing);
    float getLineSpacing() const { return lineSpacing_; }
    /// Extra space between letters, design units.
    void setAdditionalKerning(float kerning);
    float getAdditionalKerning() const { return kerning_; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }

    const Size& getContentSize() const;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Label();
    void describeExtra(JsonWriter& writer) const override;
    /// Re-measures and re-renders the text when something changed.
    void updateContent() const;
    /// Sets the content size from the text (synchronously, so it is right after every change).
    void measure();
    font::Font* currentFont(float scale) const;

    TTFConfig config_;
    std::string text_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    float lineSpacing_ = 0;
    float kerning_ = 0;
    Color4B textColor_{255, 255, 255, 255};
    float measuredScale_ = 1;  // content scale factor the size was measured in
    mutable bool dirty_ = true;
    mutable RefPtr<Texture2D> texture_;  // a shared page or the label's own
    mutable std::unique_ptr<PageRegion> region_;  // where on the page; empty when not on one
};

}  // namespace engine
