// TTF labels: measurement, alignment, colour, and fonts that cannot be loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DrawFixture.h"
#include "engine/Label.h"

using namespace engine;
using drawtest::colorNear;

namespace {

// Checks text labels in two ways: by the size they report straight after a change, and by the
// pixels they leave in a rendered frame. The pixel tests add a label to the fixture's scene, call
// render() and reduce the image to a box with inkOf or to one colour with brightest. Loops over
// cases share scene_, so they empty it before adding the next label. Image rows count downwards
// while label positions count upwards, which is why expected places are converted first.
const std::string kBold = "fonts/NunitoSans-Bold.ttf";

// The inked pixels of one band of rows (or of the whole image), in frame pixels.
struct Ink {
    // The starting values are deliberately inverted, so the first inked pixel replaces all four
    // and an untouched maxX of -1 means no ink. The limits are inclusive pixel indices.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool any() const { return maxX >= 0; }
    // The + 1 turns the last inked pixel into its far edge: pixels 10 to 19 give (10 + 19 + 1) / 2
    // = 15, the true middle. Without ink the result is meaningless, so test any() first.
    float midX() const { return (minX + maxX + 1) * 0.5f; }
    float midY() const { return (minY + maxY + 1) * 0.5f; }
};

// Scans rows fromRow up to but not including toRow; a negative toRow stands for the image height.
// Two calls that share a split row therefore never count a pixel twice.
Ink inkOf(const Image& image, int fromRow = 0, int toRow = -1) {
    Ink ink;
    if (toRow < 0) toRow = image.height;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < image.width; ++x) {
            Color4B c = image.pixel(x, y);
            // A pixel counts as ink when its strongest channel reaches 100, so faint edge pixels
            // do not widen the box.
            if (std::max({c.r, c.g, c.b}) < 100) continue;
            ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

Color4B brightest(const Image& image) {
    Color4B best(0, 0, 0, 255);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Color4B c = image.pixel(x, y);
            // The sums are computed as int, so they cannot wrap at 255. Alpha takes no part, and
            // on a tie the pixel found first stays.
            if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
        }
    return best;
}

}  // namespace

class LabelTest : public drawtest::DrawFixture {
protected:
    Label* label(const std::string& text, float size = 40) { return Label::createWithTTF(text, kBold, size); }
};

TEST_F(LabelTest, ContentSizeIsTheMeasuredText) {
    Label* shortText = label("Hi");
    Label* longText = label("Hi there");
    Label* twoLines = label("Hi\nthere");
    ASSERT_GT(shortText->getContentSize().width, 0);
    ASSERT_GT(shortText->getContentSize().height, 0);
    // The height of a single line is the yardstick for the two-line checks below, which therefore
    // need no font-specific numbers.
    const float lineHeight = shortText->getContentSize().height;

    EXPECT_GT(longText->getContentSize().width, shortText->getContentSize().width);
    EXPECT_EQ(longText->getContentSize().height, lineHeight);
    // Two lines: as wide as the widest line, twice as tall.
    EXPECT_EQ(twoLines->getContentSize().width, label("there")->getContentSize().width);
    EXPECT_FLOAT_EQ(twoLines->getContentSize().height, 2 * lineHeight);
    twoLines->setLineSpacing(10);
    // Spacing goes between lines, so two lines gain it once: 10 adds 10, not 20. The size is read
    // with no frame in between, so the setter's effect must already show.
    EXPECT_FLOAT_EQ(twoLines->getContentSize().height, 2 * lineHeight + 10);
    twoLines->setLineSpacing(-4);
    EXPECT_FLOAT_EQ(twoLines->getContentSize().height, 2 * lineHeight - 4);

    // Twice the size, about twice the width.
    float ratio = label("Hi there", 80)->getContentSize().width / longText->getContentSize().width;
    EXPECT_NEAR(ratio, 2.0f, 0.1f);

    // Letter spacing adds one gap fewer than there are letters.
    Label* spaced = label("Hello");
    const float plain = spaced->getContentSize().width;
    spaced->setAdditionalKerning(3);
    // "Hello" has five letters and so four gaps: 4 * 3 = 12 units wider, give or take one.
    EXPECT_NEAR(spaced->getContentSize().width - plain, 4 * 3, 1.0f);
}

TEST_F(LabelTest, SizeFollowsEveryChangeAtOnce) {
    Label* l = label("");
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    l->setString("Score 100");
    const Node* asNode = l;  // describe() and bounding boxes see it through Node
    EXPECT_GT(asNode->getContentSize().width, 0);
    EXPECT_EQ(asNode->getContentSize(), l->getContentSize());
    const float before = l->getContentSize().width;
    l->setString("Score 1000");
    EXPECT_GT(asNode->getContentSize().width, before);
    TTFConfig bigger{kBold, 80};
    EXPECT_TRUE(l->setTTFConfig(bigger));
    // The text is now longer than the one measured in before and its font size has doubled from 40
    // to 80, so a factor of 1.5 is passed with room to spare.
    EXPECT_GT(asNode->getContentSize().width, 1.5f * before);
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_NE(l->describe().find("\"text\":\"Score 1000\""), std::string::npos);
}

TEST_F(LabelTest, UnloadableFontLogsOnceAndDrawsNothing) {
    struct Case {
        const char* what;
        std::string file;
        float size;
    };
    const Case cases[] = {
        {"missing file", "fonts/NoSuchFont.ttf", 30},
        {"not a font", "pListFiles/game-assets-1.plist", 30},
        {"zero size", kBold, 0},
        {"negative size", kBold, -5},
    };
    for (const Case& c : cases) {
        // Labels and log lines of the previous case must go first, or they would be counted in
        // this one.
        scene_->removeAllChildren();
        headless().clearLogLines();
        Label* first = Label::createWithTTF("Hello", c.file, c.size);
        Label* second = Label::createWithTTF("Again", c.file, c.size);
        // A font that cannot be loaded still yields a label object, one with zero size, so callers
        // need not expect a null pointer here.
        ASSERT_TRUE(first && second) << c.what;
        EXPECT_EQ(first->getContentSize(), Size(0, 0)) << c.what;
        scene_->addChild(first);
        scene_->addChild(second);
        stepFrame();
        EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawCalls(), 0u) << c.what;
        // A file that fails is reported once, not once per label.
        EXPECT_EQ(logLines().size(), c.size > 0 ? 1u : 2u) << c.what;
    }
}

TEST_F(LabelTest, CentredOnItsPosition) {
    Label* l = label("HHHH", 60);
    l->setPosition(400, 640);
    scene_->addChild(l);
    Ink ink = inkOf(render());
    ASSERT_TRUE(ink.any());
    // Frame pixels: x = units / 2, y = 640 − units / 2.
    EXPECT_NEAR(ink.midX(), 200, 2);
    EXPECT_NEAR(ink.midY(), 320, 8);  // capitals sit a little above the middle of the line box
    const Rect box = l->getBoundingBox();
    // The box is in units and the ink in pixels, hence the halving; one pixel of slack on either
    // side allows for rounding.
    EXPECT_GE(ink.minX, box.getMinX() / 2 - 1);
    EXPECT_LE(ink.maxX, box.getMaxX() / 2 + 1);
}

TEST_F(LabelTest, EachLineIsAlignedOnItsOwn) {
    for (TextHAlignment align : {TextHAlignment::Left, TextHAlignment::Center, TextHAlignment::Right}) {
        scene_->removeAllChildren();
        // The lines differ in length on purpose: with equal lengths all three alignments would
        // look the same.
        Label* l = label("HH\nHHHHHH", 60);
        l->setHorizontalAlignment(align);
        l->setPosition(400, 640);
        scene_->addChild(l);
        Image image = render();
        Ink all = inkOf(image);
        ASSERT_TRUE(all.any());
        // Both lines consist of the same capital, so the middle of all the ink falls in the gap
        // between them. Ink in rows 300 to 339 would split at row 320.
        int split = int(all.midY());
        Ink top = inkOf(image, 0, split), bottom = inkOf(image, split);
        ASSERT_TRUE(top.any() && bottom.any());
        EXPECT_LT(top.maxX - top.minX, bottom.maxX - bottom.minX);
        switch (align) {
            case TextHAlignment::Left: EXPECT_NEAR(top.minX, bottom.minX, 2); break;
            case TextHAlignment::Center: EXPECT_NEAR(top.midX(), bottom.midX(), 2); break;
            case TextHAlignment::Right: EXPECT_NEAR(top.maxX, bottom.maxX, 2); break;
        }
    }
}

TEST_F(LabelTest, TextColourAndNodeTintMultiply) {
    struct Case {
        Color4B text;
        Color3B tint;
        uint8_t opacity;
        Color4B expected;
    };
    // Each factor scales the channel by value / 255: red 200 with a tint of 128 gives 200 * 128 /
    // 255, about 100. Opacity and text alpha of 128 halve all three channels in the same way, as
    // the result is blended over black.
    const Case cases[] = {
        {{255, 255, 255, 255}, {255, 255, 255}, 255, {255, 255, 255, 255}},
        {{200, 100, 50, 255}, {255, 255, 255}, 255, {200, 100, 50, 255}},
        {{200, 100, 50, 255}, {128, 255, 255}, 255, {100, 100, 50, 255}},
        {{200, 100, 50, 255}, {255, 255, 255}, 128, {100, 50, 25, 255}},
        {{200, 100, 50, 128}, {255, 255, 255}, 255, {100, 50, 25, 255}},
    };
    for (const Case& c : cases) {
        scene_->removeAllChildren();
        // One large letter has a stem many pixels wide, so brightest finds a fully covered pixel
        // rather than a blended edge.
        Label* l = label("I", 160);
        l->setTextColor(c.text);
        l->setColor(c.tint);
        l->setOpacity(c.opacity);
        l->setPosition(400, 640);
        scene_->addChild(l);
        EXPECT_TRUE(colorNear(brightest(render()), c.expected, 8)) << int(c.tint.r) << " " << int(c.opacity);
        EXPECT_EQ(l->getTextColor(), c.text);
    }
}

TEST_F(LabelTest, MalformedOrHugeTextIsHandled) {
    struct Case {
        const char* what;
        std::string text;
        bool drawn;
    };
    // The first literal is split because "cd" are hex digits and would otherwise be read as part
    // of the \xfe escape. In the second, 0xC3 opens a two-byte UTF-8 sequence whose second byte
    // never comes.
    const Case cases[] = {
        {"invalid bytes", "ab\xff\xfe" "cd", true},
        {"truncated sequence", "abc\xc3", true},
        {"only line breaks", "\n\n", false},
        {"far too long for one texture", std::string(5000, 'W'), false},
    };
    for (float kerning : {0.0f, 2.0f}) {
        for (const Case& c : cases) {
            scene_->removeAllChildren();
            Label* l = label(c.text, 40);
            l->setAdditionalKerning(kerning);
            l->setPosition(400, 640);
            scene_->addChild(l);
            Ink ink = inkOf(render());
            EXPECT_EQ(ink.any(), c.drawn) << c.what << ", kerning " << kerning;
        }
    }
}
