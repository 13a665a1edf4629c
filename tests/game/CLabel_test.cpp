/*
 * Checks that a label is created centred and white, survives a missing font, and sends colours to
 * the text colour while the node tint stays white. Labels are created directly and read back
 * through getters, without a scene or any touches.
 */
#include <gtest/gtest.h>

#include "game/ui/CLabel.h"
#include "support/GameFixture.h"

using testsupport::GameFixture;

namespace {

using engine::Color3B;
using engine::Color4B;

constexpr const char* kBold = "fonts/NunitoSans-Bold.ttf";

class CLabelTest : public GameFixture {};

TEST_F(CLabelTest, CreateCentresTheTextBothWaysInWhite) {
    CLabel* label = CLabel::create("Score", 40, kBold);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Score");
    EXPECT_EQ(label->getTTFConfig().fontFilePath, kBold);
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 40);
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::Center);
    EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::Center);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getTextColor(), Color4B(255, 255, 255, 255));
    EXPECT_GT(label->getContentSize().width, 0);
}

// The factor 1.5 leaves room for line spacing that is not exactly double, yet still fails if the
// break is ignored.
TEST_F(CLabelTest, ALineBreakGivesATallerLabel) {
    CLabel* one = CLabel::create("Moves", 40, kBold);
    CLabel* two = CLabel::create("Moves\nLeft", 40, kBold);
    EXPECT_GT(two->getContentSize().height, one->getContentSize().height * 1.5f);
}

TEST_F(CLabelTest, AMissingFontStillGivesALabel) {
    CLabel* label = CLabel::create("Hello", 40, "fonts/NoSuchFont.ttf");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Hello");
}

// One packed colour and the text colour it should give; the description is printed when a check
// fails.
struct ColourCase {
    const char* what;
    unsigned packed;
    Color4B expected;
};

// Bits 24 to 31 are dropped and alpha is always 255 in these rows: 0xAB726C60 gives 0x72, 0x6C,
// 0x60, which is 114, 108, 96.
TEST_F(CLabelTest, PackedAndRgbColoursSetTheTextColourNotTheTint) {
    const std::vector<ColourCase> cases = {
        {"packed of (114, 108, 96)", 0x726C60, {114, 108, 96, 255}},
        {"only bits 24-31 set", 0xFF000000, {0, 0, 0, 255}},
        {"high bits over a colour", 0xAB726C60, {114, 108, 96, 255}},
        {"white", 0xFFFFFF, {255, 255, 255, 255}},
    };
    for (const ColourCase& c : cases) {
        CLabel* label = CLabel::create("x", 20, kBold);
        label->setColor(c.packed);
        EXPECT_EQ(label->getTextColor(), c.expected) << c.what;
        EXPECT_EQ(label->getColor(), Color3B(255, 255, 255)) << c.what;
    }

    CLabel* rgb = CLabel::create("x", 20, kBold);
    rgb->setColor(Color3B(114, 108, 96));
    EXPECT_EQ(rgb->getTextColor(), Color4B(114, 108, 96, 255));
    EXPECT_EQ(rgb->getColor(), Color3B(255, 255, 255));
}

TEST_F(CLabelTest, TheRgbFormIsReachedThroughTheEngineNode) {
    CLabel* label = CLabel::create("x", 20, kBold);
    // Calling through the base pointer proves that the RGB form overrides the node's setColor. If
    // it merely hid it, this call would tint the node and leave the text white.
    engine::Node* node = label;
    node->setColor(Color3B(1, 2, 3));
    EXPECT_EQ(label->getTextColor(), Color4B(1, 2, 3, 255));
    EXPECT_EQ(label->getColor(), Color3B(255, 255, 255));
}

}  // namespace
