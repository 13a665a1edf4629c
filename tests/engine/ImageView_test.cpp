// The image widget: touch phases, clicks, visibility, swallowing, nine-slice from cap insets.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/HeadlessLoop.h"
#include "engine/ImageView.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {

// There is no default case, so a compiler can warn when a phase is added. The final return serves
// values outside the enum.
const char* phaseName(ImageView::TouchEventType t) {
    switch (t) {
        case ImageView::TouchEventType::Began: return "began";
        case ImageView::TouchEventType::Moved: return "moved";
        case ImageView::TouchEventType::Ended: return "ended";
        case ImageView::TouchEventType::Canceled: return "canceled";
    }
    return "?";
}

}  // namespace

class ImageViewTest : public testsupport::HeadlessFixture {
protected:
    // The scene must be running before a widget joins it, or the touches sent by the loop would
    // have nothing to reach.
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene_ = Scene::create();
        runScene(scene_);
    }

    /// A touch-enabled 100 x 100 widget centred on (400, 640) that logs into `events`.
    ImageView* addWidget(const std::string& tag, Node* parent = nullptr) {
        // The widget covers x 350 to 450 and y 590 to 690. Under another parent this holds only
        // while that parent sits at the origin, as the parents in these tests do.
        ImageView* view = ImageView::create();
        view->setTouchEnabled(true);
        view->setContentSize({100, 100});
        view->setPosition(400, 640);
        (parent ? parent : scene_)->addChild(view);
        // The tag is captured by value because the callbacks outlive this call. Touch phases and
        // clicks go into one list, so the tests can check their order against each other as well
        // as their number.
        view->addTouchEventListener(
            [this, tag](Ref*, ImageView::TouchEventType t) { events.push_back(tag + phaseName(t)); });
        view->addClickEventListener([this, tag](Ref*) { events.push_back(tag + "click"); });
        return view;
    }

    HeadlessLoop& loop() { return headless().loop(); }

    Scene* scene_ = nullptr;
    std::vector<std::string> events;
};

TEST_F(ImageViewTest, ClickOnlyWhenReleasedOverTheWidget) {
    // `edge` is the exact top right corner of the widget's box, so the border must count as
    // inside.
    const Vec2 in(400, 640), edge(450, 690), out(700, 100);
    struct Step {
        char phase;  // d(own) m(ove) u(p) c(ancel)
        Vec2 at;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> events;
    };
    // The place of the release decides between ended with a click and canceled; having slid off in
    // between does not matter. A press that starts outside is never taken up, even if the finger
    // then moves onto the widget.
    const Case cases[] = {
        {"tap", {{'d', in}, {'u', in}}, {"began", "ended", "click"}},
        {"tap on the border", {{'d', edge}, {'u', edge}}, {"began", "ended", "click"}},
        {"released outside", {{'d', in}, {'m', out}, {'u', out}}, {"began", "moved", "canceled"}},
        {"slides off and back", {{'d', in}, {'m', out}, {'m', in}, {'u', in}},
         {"began", "moved", "moved", "ended", "click"}},
        {"cancelled by the system", {{'d', in}, {'c', in}}, {"began", "canceled"}},
        {"pressed outside", {{'d', out}, {'m', in}, {'u', in}}, {}},
    };
    // One widget serves every row, so each sequence must leave it unpressed and ready for the
    // next. The highlight check after each row covers that.
    ImageView* view = addWidget("");
    for (const Case& c : cases) {
        events.clear();
        for (const Step& s : c.steps) {
            if (s.phase == 'd') loop().touchDown(s.at);
            if (s.phase == 'm') loop().touchMove(s.at);
            if (s.phase == 'u') loop().touchUp(s.at);
            if (s.phase == 'c') loop().touchCancel(s.at);
        }
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_FALSE(view->isHighlighted()) << c.what;
    }
}

// The highlight shows what a release would do at this moment: off while the finger is outside, on
// again when it returns, and off after the release even though that is over the widget.
TEST_F(ImageViewTest, HighlightFollowsTheFinger) {
    ImageView* view = addWidget("");
    loop().touchDown({400, 640});
    EXPECT_TRUE(view->isHighlighted());
    loop().touchMove({700, 100});
    EXPECT_FALSE(view->isHighlighted());
    loop().touchMove({420, 650});
    EXPECT_TRUE(view->isHighlighted());
    loop().touchUp({420, 650});
    EXPECT_FALSE(view->isHighlighted());
}

TEST_F(ImageViewTest, NoTouchesWhileHiddenOrSwitchedOff) {
    struct Case {
        const char* what;
        bool hideParent, hideGrandparent, hideSelf, disable;
    };
    const Case cases[] = {
        {"parent hidden", true, false, false, false},
        {"grandparent hidden", false, true, false, false},
        {"itself hidden", false, false, true, false},
        {"touch disabled", false, false, false, true},
    };
    for (const Case& c : cases) {
        // The widget of the previous row is at the same spot and would otherwise take the tap.
        scene_->removeAllChildren();
        events.clear();
        Node* grandparent = Node::create();
        Node* parent = Node::create();
        scene_->addChild(grandparent);
        grandparent->addChild(parent);
        ImageView* view = addWidget("", parent);
        grandparent->setVisible(!c.hideGrandparent);
        parent->setVisible(!c.hideParent);
        view->setVisible(!c.hideSelf);
        if (c.disable) view->setTouchEnabled(false);
        // The tap hits the middle of the widget, so silence can only come from the one switch set
        // in this row. Hiding any ancestor counts as much as hiding the widget itself.
        headless().tap({400, 640});
        EXPECT_EQ(events, std::vector<std::string>()) << c.what;
    }
}

TEST_F(ImageViewTest, HiddenWhileHeldGivesNoClick) {
    ImageView* view = addWidget("");
    loop().touchDown({400, 640});
    view->setVisible(false);
    loop().touchUp({400, 640});
    // The release is over the widget, but a hidden one may not be clicked. The touch still ends
    // with canceled, so a listener that saw began also hears of the end.
    EXPECT_EQ(events, (std::vector<std::string>{"began", "canceled"}));
}

TEST_F(ImageViewTest, TheTopWidgetSwallowsUnlessToldNotTo) {
    for (bool swallow : {true, false}) {
        scene_->removeAllChildren();
        events.clear();
        // Both widgets have the same place and order, so the one added later is on top and is
        // asked first.
        addWidget("bottom:");
        ImageView* top = addWidget("top:");
        top->setSwallowTouches(swallow);
        EXPECT_EQ(top->isSwallowTouches(), swallow);
        headless().tap({400, 640});
        std::vector<std::string> expected{"top:began", "top:ended", "top:click"};
        // Each phase goes to the top widget before the bottom one. The click belongs to its
        // widget's ended and comes straight after it, before the bottom widget hears of the
        // release.
        if (!swallow)
            expected = {"top:began", "bottom:began", "top:ended", "top:click", "bottom:ended", "bottom:click"};
        EXPECT_EQ(events, expected) << "swallow " << swallow;
    }
}

TEST_F(ImageViewTest, ClickThatRemovesTheWidgetIsSafe) {
    ImageView* view = addWidget("");
    // This replaces the click listener set by addWidget. Were both kept, two clicks would be
    // logged instead of the one expected below.
    view->addClickEventListener([this](Ref* sender) {
        events.push_back("click");
        // Takes away the scene's reference while the widget is still inside its own click, so code
        // that runs after the callback must not depend on the widget still being in the tree.
        static_cast<Node*>(sender)->removeFromParent();
    });
    headless().tap({400, 640});
    EXPECT_EQ(events, (std::vector<std::string>{"began", "ended", "click"}));
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // The second tap finds nothing at that spot, so the count stays at the three events of the
    // first.
    headless().tap({400, 640});
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(ImageViewTest, WidgetDestroyedWhileHeldHearsNothingMore) {
    // The returned pointer is not kept, as it would dangle after the removal below. Being
    // destroyed sends no canceled either: the log ends with began.
    addWidget("");
    loop().touchDown({400, 640});
    scene_->removeAllChildren();  // the scene held the only reference
    loop().touchMove({410, 640});
    loop().touchUp({410, 640});
    EXPECT_EQ(events, (std::vector<std::string>{"began"}));
}

TEST_F(ImageViewTest, StillTakesTouchesAfterBeingRemovedAndAddedAgain) {
    ImageView* view = addWidget("");
    // The extra reference carries the widget over the time without a parent. It is given back only
    // after addChild, when the scene holds one again; released earlier, the widget would be
    // destroyed.
    view->retain();
    view->removeFromParent();  // the clean-up drops its listeners
    headless().tap({400, 640});
    EXPECT_TRUE(events.empty());
    scene_->addChild(view);
    view->release();
    headless().tap({400, 640});
    EXPECT_EQ(events, (std::vector<std::string>{"began", "ended", "click"}));
}

TEST_F(ImageViewTest, LoadsAtlasFramesAndKeepsAGivenNineSliceSize) {
    // Frames are looked up by name in the cache, so the atlas has to be loaded before a widget
    // asks for one.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pListFiles/game-assets-1.plist");
    ImageView* view = ImageView::create("round_rect_2.png", TextureResType::Plist);
    ASSERT_TRUE(view);
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("round_rect_2.png");
    EXPECT_EQ(view->getSpriteFrame(), frame);
    EXPECT_EQ(view->getContentSize(), frame->getOriginalSize());

    // Without nine-slice the widget takes its frame's original size, as just checked. With it, a
    // size that was set stays when another image is loaded.
    view->setScale9Enabled(true);
    view->setContentSize({600, 105});
    EXPECT_TRUE(view->loadTexture("square.png", TextureResType::Plist));
    EXPECT_EQ(view->getContentSize(), Size(600, 105));

    headless().clearLogLines();
    // A failed load returns false, logs at least one line and leaves the previous image in place,
    // whether the name is missing from the atlas or from the disk.
    EXPECT_FALSE(view->loadTexture("missing.png", TextureResType::Plist));
    EXPECT_FALSE(view->loadTexture("no/such/file.png", TextureResType::Local));
    EXPECT_EQ(view->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("square.png"));
    EXPECT_GE(logLines().size(), 2u);
    // A missing image still gives a widget (the game's buttons rely on it).
    EXPECT_NE(ImageView::create("missing.png", TextureResType::Plist), nullptr);
}

TEST_F(ImageViewTest, CapInsetsInFramePixelsCutTheNineSlice) {
    // A 128-pixel image is 64 units; insets of 32 pixels leave 16-unit caps.
    Image image;
    image.width = image.height = 128;
    image.pixels.assign(128 * 128 * 4, 255);
    const std::string file = dataDir() + "panel.png";
    ASSERT_TRUE(writePngFile(file, image));
    const float third = 64.0f / 3;
    struct Case {
        Rect insets;
        std::vector<float> xs;
    };
    // In the second row the left inset of 16 pixels is 8 units, and 128 - 16 - 96 leaves 16
    // pixels, again 8 units, on the right: 200 - 8 is 192. In the last row the width is cut to the
    // 28 pixels left after 100. The left cap is 50 units and the right one is empty, so only three
    // edges remain.
    const Case cases[] = {
        {{32, 32, 64, 64}, {0, 16, 184, 200}},
        {{16, 32, 96, 64}, {0, 8, 192, 200}},
        {{0, 0, 0, 0}, {0, third, 200 - third, 200}},  // none given: the middle third stretches
        {{100, 32, 100, 64}, {0, 50, 200}},            // clamped into the frame
    };
    for (const Case& c : cases) {
        ImageView* view = ImageView::create(file);
        ASSERT_TRUE(view->getSpriteFrame());
        view->setScale9Enabled(true);
        view->setCapInsets(c.insets);
        view->setContentSize({200, 100});
        Renderer renderer;
        // Drawn straight into a renderer with no transform, so the vertex positions are in the
        // widget's own space, from 0 to 200.
        view->draw(renderer, AffineTransform::identity());
        // The set merges the vertices that share a column and sorts them, leaving the cut lines
        // from left to right.
        std::set<float> xs;
        for (const Vertex& v : renderer.drawList().vertices()) xs.insert(v.position.x);
        // Must stop the test on a mismatch, since the loop below steps through the expected values
        // without checking for their end.
        ASSERT_EQ(xs.size(), c.xs.size()) << c.insets.origin.x;
        auto want = c.xs.begin();
        for (float x : xs) EXPECT_NEAR(x, *want++, 1e-3) << c.insets.origin.x;
    }
}
