/*
 * Checks a button's tint, pressed feedback, click delivery, text and icon decorations, and touch
 * area by sending simulated touches into a running scene. The fixture loads the atlas and starts
 * the scene before a test body runs. All tests but the last take a large button from addButton,
 * and those about feedback read its state between press and release. Decoration tests inspect
 * children through getVtrChildren, which hands out references the caller has to give back. The
 * last test builds its own small buttons, since it measures how far a touch area reaches beyond
 * the picture.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/ui/CButton.h"
#include "game/ui/PackedColor.h"
#include "support/GameFixture.h"

using testsupport::GameFixture;
using testsupport::NotificationRecorder;

namespace {

using engine::Color3B;
using engine::Vec2;

// With the 400 x 105 size from addButton, the button covers x 200 to 600 and y 547.5 to 652.5, so
// kFarAway lies well outside it.
constexpr Vec2 kCentre{400, 600};
constexpr Vec2 kFarAway{40, 40};

class CButtonTest : public GameFixture {
protected:
    // The base set-up has to come first, and the atlas has to be loaded before a test creates
    // buttons or icons from frame names. ASSERT_TRUE leaves this function at once on failure, so
    // no scene is started without the pictures.
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(loadAtlas());
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene.get());
        runFrames(1);
    }

    // Names of the clicked buttons in the order their clicks arrive. It is a fixture member so
    // that the listeners of the small-button test can reach it through this.
    std::vector<std::string> clicked;

    // A 400 x 105 button centred on kCentre, in the running scene.
    CButton* addButton(int color = -1, const std::string& frame = "round_rect_2.png") {
        CButton* button = CButton::create(frame, color, engine::TextureResType::Plist);
        // Passes a failed creation on as null, so a test can assert on it before touching the
        // button.
        if (!button) return nullptr;
        button->setScale9Enabled(true);
        // The size is set explicitly, so positions computed from it, such as 0.5 x 400 = 200, hold
        // whichever frame the button was created from.
        button->setContentSize({400, 105});
        button->setPosition(kCentre);
        scene->addChild(button);
        return button;
    }

    // Press and release are separate steps, so a test can look at the button while the finger is
    // still down.
    void press(Vec2 at) { touchDown(at); }
    void release(Vec2 at) { touchUp(at); }

    engine::RefPtr<engine::Scene> scene;
};

// Only the low 24 bits count: 0x7F102030 loses its top byte and leaves 0x10, 0x20, 0x30, which is
// 16, 32, 48. The value -1 has all bits set and so comes out white, the same as no tint.
TEST_F(CButtonTest, CreationTintIsThePackedColourWithHighBitsIgnored) {
    const std::vector<std::pair<int, Color3B>> cases = {
        {-1, {255, 255, 255}},
        {0x102030, {16, 32, 48}},
        {0x7F102030, {16, 32, 48}},
        {0x000000, {0, 0, 0}},
    };
    for (auto [packed, expected] : cases) {
        CButton* button = addButton(packed);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getColor(), expected) << std::hex << packed;
        EXPECT_TRUE(button->isTouchEnabled());
    }
}

// A wrong frame name must not cost the player the control: creation still succeeds, and the
// listener fires once for one press and release.
TEST_F(CButtonTest, AMissingImageStillGivesAButtonThatClicks) {
    CButton* button = addButton(-1, "no_such_frame.png");
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    button->addClickListener([&](engine::Ref*) { ++clicks; }, "ghost");
    press(kCentre);
    release(kCentre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(CButtonTest, PressedTintAndReleaseToWhiteForAnUntintedButton) {
    CButton* button = addButton(-1);
    button->setOverStateColor(0x808080);

    press(kCentre);
    EXPECT_EQ(button->getColor(), Color3B(128, 128, 128));
    release(kCentre);
    EXPECT_EQ(button->getColor(), Color3B(255, 255, 255));
}

// The release colour is the one given at creation, not plain white. The pressed colour carries
// extra high bits here to show that the setter drops them as creation does.
TEST_F(CButtonTest, ReleaseRestoresTheCreationTint) {
    CButton* button = addButton(0x336699);
    button->setOverStateColor(0xFF000000 | 0x112233);

    press(kCentre);
    EXPECT_EQ(button->getColor(), Color3B(0x11, 0x22, 0x33));
    release(kCentre);
    EXPECT_EQ(button->getColor(), Color3B(0x33, 0x66, 0x99));
}

// One row: the scale before setOverStateScale, the factor given to it, an optional scale set
// later, and the scales expected while pressed and after release.
struct ScaleCase {
    float scaleBeforeSetter;
    float factor;
    float scaleAfterSetter;  // 0: left alone
    float pressed;
    float released;
};

class CButtonScaleTest : public CButtonTest, public ::testing::WithParamInterface<ScaleCase> {};

// The setter fixes both the pressed and the released scale at the moment it is called. Code that
// rescales a button afterwards has to call the setter again, or the next touch brings the old
// scale back.
TEST_P(CButtonScaleTest, PressedScaleIsTakenFromTheScaleAtTheSetter) {
    const ScaleCase& c = GetParam();
    CButton* button = addButton();
    button->setScale(c.scaleBeforeSetter);
    button->setOverStateScale(c.factor);
    if (c.scaleAfterSetter != 0) button->setScale(c.scaleAfterSetter);

    press(kCentre);
    EXPECT_FLOAT_EQ(button->getScaleX(), c.pressed);
    EXPECT_FLOAT_EQ(button->getScaleY(), c.pressed);
    release(kCentre);
    EXPECT_FLOAT_EQ(button->getScaleX(), c.released);
    EXPECT_FLOAT_EQ(button->getScaleY(), c.released);
}

// In the second row the scale is 1.0 at the setter and 2.0 later: pressing gives 1.0 x 1.05 =
// 1.05, not 2.1, and release returns to 1.0, not 2.0. The first row shows the factor multiplying a
// scale other than 1: 0.84 x 1.05 = 0.882.
INSTANTIATE_TEST_SUITE_P(Scales, CButtonScaleTest,
                         ::testing::Values(ScaleCase{0.84f, 1.05f, 0, 0.84f * 1.05f, 0.84f},
                                           ScaleCase{1.0f, 1.05f, 2.0f, 1.05f, 1.0f},
                                           ScaleCase{1.0f, 0.9f, 0, 0.9f, 1.0f}));

TEST_F(CButtonTest, PressedFrameShowsWhileDownAndTheNormalImageAfter) {
    CButton* button = addButton(-1, "settings.png");
    // Frames are compared by pointer, so the expected ones are looked up by name in the shared
    // cache.
    auto* cache = engine::SpriteFrameCache::getInstance();
    button->setOverStateSpriteFrame("share.png");

    press(kCentre);
    EXPECT_EQ(button->getSpriteFrame(), cache->getSpriteFrameByName("share.png"));
    release(kCentre);
    EXPECT_EQ(button->getSpriteFrame(), cache->getSpriteFrameByName("settings.png"));
}

TEST_F(CButtonTest, WithoutFeedbackSettersPressingChangesNothing) {
    CButton* button = addButton(0x445566, "settings.png");
    button->setScale(0.7f);
    // Remembers the frame shown before the touch, so the comparison below proves that pressing did
    // not swap it.
    auto* frame = button->getSpriteFrame();
    press(kCentre);
    EXPECT_EQ(button->getColor(), Color3B(0x44, 0x55, 0x66));
    EXPECT_FLOAT_EQ(button->getScale(), 0.7f);
    EXPECT_EQ(button->getSpriteFrame(), frame);
    release(kCentre);
}

// All three kinds of feedback are set at once, so the test shows that a release outside the button
// undoes the colour, the scale and the frame together while the click is dropped.
TEST_F(CButtonTest, SlidingOffKeepsThePressedLookAndReleasingThereGivesNoClick) {
    CButton* button = addButton(-1, "settings.png");
    button->setOverStateColor(0x808080);
    button->setOverStateScale(1.05f);
    button->setOverStateSpriteFrame("share.png");
    int clicks = 0;
    button->addClickListener([&](engine::Ref*) { ++clicks; }, "play");

    press(kCentre);
    touchMove(kFarAway);
    EXPECT_EQ(button->getColor(), Color3B(128, 128, 128)) << "the pressed look stays while the finger is off";
    EXPECT_FLOAT_EQ(button->getScale(), 1.05f);
    release(kFarAway);

    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->getColor(), Color3B(255, 255, 255));
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_EQ(button->getSpriteFrame(), engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("settings.png"));
}

// A button keeps a single click listener. The listener's name becomes the node's name as soon as
// it is added, which is why getName is checked before any touch.
TEST_F(CButtonTest, ASecondClickListenerReplacesTheFirstAndItsName) {
    CButton* button = addButton();
    std::vector<std::string> heard;
    button->addClickListener([&](engine::Ref*) { heard.push_back("first"); }, "first");
    button->addClickListener(
        [&](engine::Ref* sender) {
            // The checked cast records "?" if the sender is not a node, so a wrong sender shows up
            // as a failed comparison. In the expected entry the first "second" is the lambda's own
            // text and the other is the sender's name.
            auto* node = dynamic_cast<engine::Node*>(sender);
            heard.push_back("second:" + (node ? node->getName() : std::string("?")));
        },
        "second");
    EXPECT_EQ(button->getName(), "second");

    press(kCentre);
    release(kCentre);
    EXPECT_EQ(heard, (std::vector<std::string>{"second:second"}));
}

// A font size of 0 means half the button's height: 105 / 2 = 52.5. The relative position is
// multiplied by the size, giving 0.5 x 400 = 200 and 0.5 x 105 = 52.5.
TEST_F(CButtonTest, AddTextSizeZeroIsHalfTheHeightAndPositionIsRelative) {
    CButton* button = addButton();
    button->addText("PLAY", 0x726C60, 0, "fonts/NunitoSans-Bold.ttf", {0.5f, 0.5f}, {0.5f, 0.5f},
                    engine::TextHAlignment::Center);
    auto children = button->getVtrChildren();
    ASSERT_EQ(children.size(), 1u);
    auto* label = dynamic_cast<engine::Label*>(children[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 52.5f);
    EXPECT_FLOAT_EQ(label->getPosition().x, 200);
    EXPECT_FLOAT_EQ(label->getPosition().y, 52.5f);
    EXPECT_EQ(label->getParent(), button);
    // Gives back the reference that getVtrChildren added for the caller; without this the label
    // would outlive its button.
    for (auto* child : children) child->release();
}

// The colour is unsigned because 0xFFFFFFFF and 0xAB000000 do not fit in an int, and brace
// initialisation would reject the narrowing.
struct TextCase {
    unsigned color;
    float fontSize;
    Vec2 relative;
    Vec2 anchor;
    engine::TextHAlignment alignment;
    engine::Color4B expectedColor;
    Vec2 expectedPosition;
};

TEST_F(CButtonTest, AddTextLabelsTakeColourSizeAnchorAndAlignment) {
    // The rows use opposite corners to catch swapped axes: (0, 1) lands at (0, 105) and (1, 0) at
    // (400, 0). The top byte of a colour is not alpha, so 0xAB000000 gives opaque black.
    const std::vector<TextCase> cases = {
        {0x726C60, 40, {0.5f, 0.5f}, {0.5f, 0.5f}, engine::TextHAlignment::Center, {114, 108, 96, 255}, {200, 52.5f}},
        {0xFFFFFFFF, 30, {0, 1}, {0, 1}, engine::TextHAlignment::Left, {255, 255, 255, 255}, {0, 105}},
        {0xAB000000, 20, {1, 0}, {1, 0}, engine::TextHAlignment::Right, {0, 0, 0, 255}, {400, 0}},
    };
    for (const TextCase& c : cases) {
        // A new button for each row keeps the child list at one entry.
        CButton* button = addButton();
        button->addText("x", c.color, c.fontSize, "fonts/NunitoSans-Regular.ttf", c.relative, c.anchor, c.alignment);
        auto children = button->getVtrChildren();
        ASSERT_EQ(children.size(), 1u);
        auto* label = dynamic_cast<engine::Label*>(children[0]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getTextColor(), c.expectedColor) << std::hex << c.color;
        EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, c.fontSize);
        EXPECT_EQ(label->getAnchorPoint(), c.anchor);
        EXPECT_EQ(label->getPosition(), c.expectedPosition);
        EXPECT_EQ(label->getHorizontalAlignment(), c.alignment);
        EXPECT_EQ(label->getColor(), Color3B(255, 255, 255)) << "the text colour, not the node tint";
        EXPECT_EQ(label->getLocalZOrder(), 0);
        for (auto* child : children) child->release();
    }
}

// Unlike addText, the position is not multiplied by the button's size: (310, 20) stays (310, 20)
// in the button's own coordinates.
TEST_F(CButtonTest, AddText2UsesThePositionAsGiven) {
    CButton* button = addButton();
    button->addText2("42", 0x000000, 24, "fonts/NunitoSans-Bold.ttf", {310, 20}, {0, 0.5f},
                     engine::TextHAlignment::Left);
    auto children = button->getVtrChildren();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->getPosition(), Vec2(310, 20));
    children[0]->release();
}

TEST_F(CButtonTest, IconsSitAtANormalisedPositionAndAreTintedUnlessUntinted) {
    CButton* button = addButton();
    button->addIcon("coin.png", kNoTint, {0.25f, 0.5f}, {1, 0.5f});
    button->addIcon("video.png", 0x80FF4020, {0.75f, 0.5f}, {0, 0.5f});
    auto children = button->getVtrChildren();
    ASSERT_EQ(children.size(), 2u);
    auto* coin = dynamic_cast<engine::Sprite*>(children[0]);
    auto* video = dynamic_cast<engine::Sprite*>(children[1]);
    ASSERT_TRUE(coin && video);
    EXPECT_EQ(coin->getSpriteFrame(), engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("coin.png"));
    EXPECT_EQ(coin->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(video->getColor(), Color3B(0xFF, 0x40, 0x20));
    EXPECT_EQ(coin->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_FLOAT_EQ(coin->getPosition().x, 100);
    EXPECT_FLOAT_EQ(coin->getPosition().y, 52.5f);

    // The icon at 0.75 moves from 300 to 0.75 x 800 = 600. No frame runs in between, so the new
    // position has to be readable right after the resize.
    button->setContentSize({800, 105});
    EXPECT_FLOAT_EQ(video->getPosition().x, 600) << "a normalised position follows the button's size";
    for (auto* child : children) child->release();
}

// Both the button's own list and the node's children stay empty, so callers of getVtrChildren
// never meet a null entry for the missing icon.
TEST_F(CButtonTest, AnIconWithAMissingFrameIsSkipped) {
    CButton* button = addButton();
    button->addIcon("no_such_icon.png", kNoTint, {0.5f, 0.5f}, {0.5f, 0.5f});
    auto children = button->getVtrChildren();
    EXPECT_TRUE(children.empty());
    EXPECT_EQ(button->getChildrenCount(), 0u);
}

TEST_F(CButtonTest, GetVtrChildrenHandsOutOneReferenceEachInOrder) {
    CButton* button = addButton();
    button->addText("a", 0, 20, "fonts/NunitoSans-Bold.ttf", {0.5f, 0.5f}, {0.5f, 0.5f}, engine::TextHAlignment::Center);
    button->addIcon("coin.png", kNoTint, {0.1f, 0.5f}, {0.5f, 0.5f});
    runFrames(1);  // drains the creation references

    auto first = button->getVtrChildren();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(dynamic_cast<engine::Label*>(first[0]), nullptr);
    EXPECT_NE(dynamic_cast<engine::Sprite*>(first[1]), nullptr);
    // The count here is 3: the parent's, the button's own and the one just handed out. The second
    // call makes it 4, releasing that list returns it to 3, and releasing the first leaves 2.
    const uint32_t held = first[0]->getReferenceCount();
    auto second = button->getVtrChildren();
    EXPECT_EQ(first[0]->getReferenceCount(), held + 1);
    for (auto* child : second) child->release();
    EXPECT_EQ(first[0]->getReferenceCount(), held);
    for (auto* child : first) child->release();
    EXPECT_EQ(first[1]->getReferenceCount(), held - 1) << "the parent's and the button's own remain";
}

TEST_F(CButtonTest, DestroyingAButtonReleasesEachDecorationOnce) {
    CButton* button = addButton();
    button->addText("a", 0, 20, "fonts/NunitoSans-Bold.ttf", {0.5f, 0.5f}, {0.5f, 0.5f}, engine::TextHAlignment::Center);
    button->addIcon("coin.png", kNoTint, {0.1f, 0.5f}, {0.5f, 0.5f});
    runFrames(1);

    std::vector<engine::RefPtr<engine::Node>> kept;
    {
        auto children = button->getVtrChildren();
        for (auto* child : children) {
            // Takes our own reference before giving back the one from getVtrChildren, so the nodes
            // can still be examined after the button is gone.
            kept.emplace_back(child);
            child->release();
        }
    }
    ASSERT_EQ(kept.size(), 2u);
    // Ours, the parent's and the button's own.
    for (auto& node : kept) ASSERT_EQ(node->getReferenceCount(), 3u);

    // The frame above drained the creation reference, so the scene held the last one and the
    // button pointer must not be used after this call.
    button->removeFromParent();
    runFrames(1);
    for (auto& node : kept) {
        // A count of 1 is ours alone. A button that forgot its own reference would leave 2, and
        // one that released twice would take ours away.
        EXPECT_EQ(node->getReferenceCount(), 1u);
        EXPECT_EQ(node->getParent(), nullptr);
    }
}

}  // namespace

// Small pictures take a fingertip's touch around them; where two such areas meet, the nearer
// picture wins, and a touch on a picture is always that button's.
TEST_F(CButtonTest, ASmallButtonTakesTapsJustOutsideItsPictureUnlessANeighbourIsNearer) {
    const auto small = [this](const char* name, Vec2 at) {
        CButton* button = CButton::create("close.png", -1, engine::TextureResType::Plist);  // 56 x 56
        // Returns the null button rather than nullptr, because both return statements of the
        // lambda must deduce the same type.
        if (!button) return button;
        button->setPosition(at);
        button->addClickListener([this](engine::Ref* sender) { clicked.push_back(static_cast<engine::Node*>(sender)->getName()); },
                                 name);
        scene->addChild(button);
        return button;
    };
    // Pictures 56 wide, edges 20 apart: their 96-unit areas overlap between them.
    ASSERT_NE(small("left", {300, 600}), nullptr);
    // The pictures end at 328 and start at 348, and the areas cover 252 to 348 and 328 to 424, so
    // both buttons could claim a tap between 328 and 348. The tap at (646, 554) is about 65 from
    // its centre yet still counts, which shows the area is a square and not a circle.
    ASSERT_NE(small("right", {376, 600}), nullptr);
    ASSERT_NE(small("alone", {600, 600}), nullptr);
    const struct {
        Vec2 tap;
        const char* goesTo;
    } cases[] = {
        {{300, 600}, "left"},      // on the picture
        {{300, 640}, "left"},      // 12 above the picture, within 48 of its centre
        {{300, 650}, ""},          // beyond 48 of the centre
        {{255, 600}, "left"},      // 17 left of the picture
        {{333, 600}, "left"},      // between them, 5 from the left picture, 15 from the right
        {{343, 600}, "right"},     // 15 from the left, 5 from the right
        {{600 + 46, 600 - 46}, "alone"},  // a corner of the area
        {{600 + 50, 600}, ""},
    };
    for (const auto& c : cases) {
        // Empties the record so that a click from the previous tap cannot satisfy this row.
        clicked.clear();
        tap(c.tap);
        const std::vector<std::string> expected = *c.goesTo ? std::vector<std::string>{c.goesTo} : std::vector<std::string>{};
        // Comparing the whole list also fails if one tap reaches both neighbours.
        EXPECT_EQ(clicked, expected) << c.tap.x << "," << c.tap.y;
    }
}
