/*
 * Turns a text and font settings into one textured quad. Most setters end in measure(), which sets
 * the content size and marks the pixels stale; the glyphs are rendered later, in updateContent(),
 * which draw() calls. The finished image goes onto a shared page, or into a texture of its own
 * when sharing is off or no page takes it. Layout is in node units and glyph work in pixels, so
 * measuredScale_ has to be the same for measuring, rendering and drawing.
 */
#include "engine/Label.h"

#include <algorithm>
#include <cmath>

#include "Drawables.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "LabelPages.h"
#include "sdl/SdlFont.h"

namespace engine {

namespace {

// Beyond this a text is a mistake, not a label; it would only exhaust memory.
constexpr int kMaxTexturePixels = 8192;
// Compared after scaling: a font size of 600 at scale 2 is 1200 pixels and is refused.
constexpr float kMaxFontPixels = 1024;
bool sharedPages = true;

// The result always has at least one entry: empty text gives one empty line, and "a\n" gives "a"
// and "". Empty lines therefore count towards the height.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Callers divide by this value, so zero, negative, infinite and NaN factors all fall back to 1.
float contentScale() {
    float s = Director::getInstance()->getContentScaleFactor();
    return s > 0 && std::isfinite(s) ? s : 1.0f;
}

// Negative when the item is larger than the box: centring 120 in 100 gives -10, so it sticks out
// equally on both sides.
float alignOffset(int align, float box, float item) {
    // 0: left/bottom, 1: centre, 2: right/top.
    return align == 1 ? (box - item) * 0.5f : align == 2 ? box - item : 0.0f;
}

}  // namespace

Label::Label() : region_(std::make_unique<PageRegion>()) { setAnchorPoint({0.5f, 0.5f}); }

Label::~Label() { LabelPages::instance().release(*region_); }

// Read only while a label renders its pixels; one that is already rendered keeps its texture until
// it becomes dirty again.
void Label::setSharedPagesEnabled(bool enabled) { sharedPages = enabled; }

bool Label::isSharedPagesEnabled() { return sharedPages; }

Label* Label::create() { return createAndInit(new Label()); }

void Label::resetFontCache() {
    font::resetFontCache();
    LabelPages::instance().reset();
}

bool Label::canLoadFont(const std::string& fontFile) {
    return font::getFont(FileUtils::getInstance()->fullPathForFilename(fontFile), 32) != nullptr;
}

bool Label::fontDrawsCharacter(const std::string& fontFile, char32_t c) {
    return font::drawsCharacter(font::getFont(FileUtils::getInstance()->fullPathForFilename(fontFile), 32), c);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    TTFConfig config;
    config.fontFilePath = fontFile;
    config.fontSize = fontSize;
    return createWithTTF(config, text);
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text) {
    Label* label = create();
    if (!label) return nullptr;
    // A font that cannot be loaded leaves an empty label rather than no label.
    label->setTTFConfig(config);
    label->setString(text);
    return label;
}

bool Label::init() { return Node::init(); }

font::Font* Label::currentFont(float scale) const {
    if (config_.fontFilePath.empty() || !(config_.fontSize > 0)) return nullptr;
    float pixels = config_.fontSize * scale;
    if (pixels > kMaxFontPixels) return nullptr;
    return font::getFont(FileUtils::getInstance()->fullPathForFilename(config_.fontFilePath),
                         std::max(1, static_cast<int>(std::lround(pixels))));
}

bool Label::setTTFConfig(const TTFConfig& config) {
    // Stored even when unusable. The return value reports the failure, while the label stays valid
    // with zero size.
    config_ = config;
    bool ok = true;
    if (!(config.fontSize > 0) || config.fontSize * contentScale() > kMaxFontPixels) {
        logError("label", format("font size %g is not usable for '%s'", config.fontSize, config.fontFilePath.c_str()));
        ok = false;
    } else {
        ok = currentFont(contentScale()) != nullptr;
    }
    // Also needed after a failure: it sets the size to zero and marks the old font's pixels stale.
    measure();
    return ok;
}

void Label::setString(const std::string& text) {
    // Setting the same text again, for instance every frame, costs one comparison and no
    // rendering.
    if (text == text_) return;
    text_ = text;
    measure();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    // Moves the lines inside the image without changing its size, so only the pixels are stale and
    // measure() is not needed.
    dirty_ = true;
}

// Used only when draw() positions the quad, so neither measuring nor rendering has to be repeated.
void Label::setVerticalAlignment(TextVAlignment a) { vAlign_ = a; }

void Label::setLineSpacing(float spacing) {
    // NaN or infinity would spread into the content size. Negative spacing is allowed; measure()
    // keeps the height from dropping below zero.
    if (!std::isfinite(spacing)) {
        logWarning("label", "line spacing must be a finite number; ignored");
        return;
    }
    lineSpacing_ = spacing;
    measure();
}

void Label::setAdditionalKerning(float kerning) {
    if (!std::isfinite(kerning)) {
        logWarning("label", "letter spacing must be a finite number; ignored");
        return;
    }
    kerning_ = kerning;
    measure();
}

void Label::setTextColor(const Color4B& color) { textColor_ = color; }

const Size& Label::getContentSize() const { return Node::getContentSize(); }

// Measures with the font at its pixel size and divides back to node units: at scale 2, a 48 pixel
// line counts as 24. The scale is remembered so that updateContent() renders with the same one.
void Label::measure() {
    measuredScale_ = contentScale();
    dirty_ = true;
    font::Font* font = currentFont(measuredScale_);
    if (!font || text_.empty()) {
        Node::setContentSize({0, 0});
        return;
    }
    const float lineHeight = static_cast<float>(font::lineHeight(font)) / measuredScale_;
    float widest = 0;
    std::vector<std::string> lines = splitLines(text_);
    for (const auto& line : lines)
        widest = std::max(widest, font::lineWidth(font, line, kerning_ * measuredScale_) / measuredScale_);
    float n = static_cast<float>(lines.size());
    // Spacing goes between lines only: three lines of 20 with spacing 5 give 60 + 10 = 70.
    Node::setContentSize({widest, std::max(0.0f, n * lineHeight + (n - 1) * lineSpacing_)});
}

void Label::updateContent() const {
    if (!dirty_) return;
    // Cleared before the work, so text that cannot be drawn is tried and logged once, not every
    // frame, until something marks it dirty again.
    dirty_ = false;
    texture_.reset();
    font::Font* font = currentFont(measuredScale_);
    if (!font || text_.empty()) {
        LabelPages::instance().release(*region_);
        return;
    }

    const float scale = measuredScale_;
    const float kerningPx = kerning_ * scale;
    const float lineHeight = static_cast<float>(font::lineHeight(font));
    const float step = lineHeight + lineSpacing_ * scale;
    std::vector<std::string> lines = splitLines(text_);
    std::vector<float> widths;
    float widest = 0;
    for (const auto& line : lines) {
        widths.push_back(font::lineWidth(font, line, kerningPx));
        widest = std::max(widest, widths.back());
    }
    const float n = static_cast<float>(lines.size());
    const int w = static_cast<int>(std::ceil(widest));
    const int h = static_cast<int>(std::ceil(std::max(0.0f, n * lineHeight + (n - 1) * lineSpacing_ * scale)));
    // At the limit on both sides the RGBA image already takes 8192 x 8192 x 4 bytes, or 256 MiB.
    if (w <= 0 || h <= 0 || w > kMaxTexturePixels || h > kMaxTexturePixels) {
        LabelPages::instance().release(*region_);
        if (w > 0 && h > 0) logError("label", format("text of %d x %d pixels is too large to draw", w, h));
        return;
    }
    Image image;
    image.width = w;
    image.height = h;
    // White everywhere, so filtering at glyph edges never pulls in a dark fringe.
    image.pixels.assign(static_cast<size_t>(w) * h * 4, 255);
    // Every fourth byte, starting at 3, is alpha; clearing it makes the background transparent
    // while its colour stays white.
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        int x = static_cast<int>(std::lround(alignOffset(static_cast<int>(hAlign_), static_cast<float>(w), widths[i])));
        // Rounds the whole offset, not the step, so errors do not add up: a step of 22.5 puts
        // lines at 0, 23 and 45.
        int y = static_cast<int>(std::lround(static_cast<float>(i) * step));
        font::renderLine(font, lines[i], kerningPx, image, x, y);
    }
    if (sharedPages && LabelPages::instance().place(image, *region_)) {
        texture_ = region_->page;
        return;
    }
    // draw() tells the two cases apart by the region's page, so a slot left from an earlier text
    // is given back before the label uses its own texture.
    LabelPages::instance().release(*region_);
    texture_ = Texture2D::createWithImage(std::move(image));
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // Made before the content scale was set: measure again in the scale we draw at.
    if (measuredScale_ != contentScale()) measure();
    // Has to come after the scale check, since measure() sets the dirty flag that this call acts
    // on.
    updateContent();
    if (!texture_) return;
    const float scale = measuredScale_;
    const bool paged = region_->page.get() != nullptr;
    // On a shared page the texture is larger than the label, so the size comes from the region.
    const float bw = static_cast<float>(paged ? region_->width : texture_->getPixelsWide()) / scale;
    const float bh = static_cast<float>(paged ? region_->height : texture_->getPixelsHigh()) / scale;
    const int vIndex = vAlign_ == TextVAlignment::Top ? 2 : vAlign_ == TextVAlignment::Center ? 1 : 0;
    // The image was rounded up to whole pixels and can exceed the content size: with 50.2 against
    // 51 at scale 1, centring shifts it by -0.4.
    const float x0 = alignOffset(static_cast<int>(hAlign_), contentSize_.width, bw);
    const float y0 = alignOffset(vIndex, contentSize_.height, bh);
    const Color4B color = multiply(textColor_, Color4B(displayedColor_, displayedOpacity_));
    const Vec2 corners[4] = {{x0, y0}, {x0 + bw, y0}, {x0, y0 + bh}, {x0 + bw, y0 + bh}};
    float box[4] = {0, 0, 1, 1};  // left, top, right, bottom
    if (paged) LabelPages::texCoords(*region_, box);
    const float us[4] = {box[0], box[2], box[0], box[2]};
    // Corners run bottom first while the box is left, top, right, bottom, so the lower two take
    // box[3] and the upper two box[1].
    const float vs[4] = {box[3], box[3], box[1], box[1]};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) quad[i] = {nodeToWorld.apply(corners[i]), color, us[i], vs[i]};
    renderer.drawList().addQuad(texture_.get(), BlendMode::Alpha, quad);
}

void Label::describeExtra(JsonWriter& writer) const {
    writer.Key("text");
    // The explicit length keeps text after an embedded zero byte.
    writer.String(text_.c_str(), static_cast<rapidjson::SizeType>(text_.size()));
}

}  // namespace engine
