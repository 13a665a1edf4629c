// Label text on shared texture pages: space given back is reused, pages never mix two texts,
// labels batch together and look as they did with a texture each.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DrawFixture.h"
#include "engine/Label.h"
#include "LabelPages.h"

using namespace engine;

namespace {

const std::string kBold = "fonts/NunitoSans-Bold.ttf";

// Bytes rise by 7 and wrap at 256, so neighbouring pixels differ and a copy shifted by a pixel
// does not match. The seed tells images of the same size apart.
Image patterned(int w, int h, uint8_t seed) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(seed + i * 7);
    return image;
}

Color4B pageAt(const PageRegion& r, int x, int y) { return r.page->getImage().pixel(x, y); }

class LabelPagesTest : public testsupport::HeadlessFixture {
protected:
    // The pages belong to one shared instance, so they are emptied before each test to make the
    // page counts start at zero, and again afterwards while the engine is still set up.
    void SetUp() override {
        HeadlessFixture::SetUp();
        LabelPages::instance().reset();
    }
    void TearDown() override {
        LabelPages::instance().reset();
        HeadlessFixture::TearDown();
    }
    LabelPages& pages() { return LabelPages::instance(); }
};

TEST_F(LabelPagesTest, AnImageLandsWithAGutterOfItsOwnEdges) {
    const Image image = patterned(5, 3, 11);
    PageRegion r;
    ASSERT_TRUE(pages().place(image, r));
    for (int y = -1; y <= image.height; ++y)
        for (int x = -1; x <= image.width; ++x) {
            // The loops run one pixel beyond the image on each side, and clamping maps that ring
            // to the nearest edge pixel: (-1, -1) must equal pixel (0, 0).
            const int sx = std::clamp(x, 0, image.width - 1), sy = std::clamp(y, 0, image.height - 1);
            ASSERT_EQ(pageAt(r, r.x + x, r.y + y), image.pixel(sx, sy)) << x << ", " << y;
        }
    float uv[4];
    // The coordinates span the image alone, without its gutter. Multiplied by the page side they
    // give back the left edge and, 3 rows down, the bottom.
    LabelPages::texCoords(r, uv);
    EXPECT_FLOAT_EQ(uv[0] * LabelPages::kPageSide, float(r.x));
    EXPECT_FLOAT_EQ(uv[3] * LabelPages::kPageSide, float(r.y + 3));
    pages().release(r);
    EXPECT_EQ(r.page.get(), nullptr);
}

// Text that changes all the time (a timer, a score) must not fill page after page.
TEST_F(LabelPagesTest, ChurnOfLiveTextsStaysOnOnePageWithoutOverlaps) {
    // A fixed seed gives the same sequence in every run, so a failing step can be repeated.
    std::mt19937 random(3);
    std::vector<PageRegion> live(24);
    for (int step = 0; step < 3000; ++step) {
        // The region picked often still holds a slot. The 3000 placements fit on one page only if
        // placing into it gives that slot back first. Heights are 20, 38 or 56, and widths run
        // from 1 to 220.
        PageRegion& r = live[random() % live.size()];
        const int w = 1 + int(random() % 220), h = 20 + int(random() % 3) * 18;
        ASSERT_TRUE(pages().place(patterned(w, h, uint8_t(step)), r)) << step;
        ASSERT_EQ(r.width, w);
        ASSERT_EQ(r.height, h);
    }
    EXPECT_EQ(pages().pageCount(), 1u);
    for (size_t i = 0; i < live.size(); ++i) {
        const PageRegion& a = live[i];
        // An entry that was never picked holds no page and has no place to compare.
        if (!a.page) continue;
        EXPECT_GE(a.x - 1, 0);
        EXPECT_LE(a.x + a.width + 1, LabelPages::kPageSide);
        EXPECT_LE(a.y + a.height + 1, LabelPages::kPageSide);
        // Each pair is compared once. Two regions are apart when a gap lies between them along at
        // least one axis.
        for (size_t j = i + 1; j < live.size(); ++j) {
            const PageRegion& b = live[j];
            if (!b.page) continue;
            // Gutters included: a filter at one text's edge must never reach another's pixels.
            const bool apart = a.x + a.width + 1 <= b.x - 1 || b.x + b.width + 1 <= a.x - 1 ||
                               a.y + a.height + 1 <= b.y - 1 || b.y + b.height + 1 <= a.y - 1;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

TEST_F(LabelPagesTest, AFullPageStartsAnotherUpToALimitAndTooLargeIsRefused) {
    std::vector<PageRegion> held;
    // Rows of one full-width slot each: a page holds kPageSide / 102 of them.
    const int perPage = LabelPages::kPageSide / 102;
    // An image 100 high takes 102 rows with its gutter, and one of kPageSide - 2 takes the full
    // width. One more than a page holds must therefore open a second page.
    for (int i = 0; i < perPage + 1; ++i) {
        held.emplace_back();
        ASSERT_TRUE(pages().place(patterned(LabelPages::kPageSide - 2, 100, 1), held.back()));
    }
    EXPECT_EQ(pages().pageCount(), 2u);
    EXPECT_NE(held.front().page.get(), held.back().page.get());
    const size_t room = size_t(perPage * LabelPages::kMaxPages);
    // The first refusal ends the loop and leaves its empty entry in the list, so the size is one
    // more than the room. The size alone would be the same had that last placement succeeded, so
    // the missing page is checked as well.
    while (held.size() <= room) {
        held.emplace_back();
        if (!pages().place(patterned(LabelPages::kPageSide - 2, 100, 1), held.back())) break;
    }
    EXPECT_EQ(held.size(), room + 1);
    EXPECT_EQ(pages().pageCount(), size_t(LabelPages::kMaxPages));
    EXPECT_EQ(held.back().page.get(), nullptr);

    PageRegion big;
    // With a gutter on both sides this needs kPageSide + 1 columns, one more than a page has.
    EXPECT_FALSE(pages().place(patterned(LabelPages::kPageSide - 1, 10, 1), big));
    EXPECT_EQ(big.page.get(), nullptr);
    // Space given back is found again.
    pages().release(held.front());
    PageRegion again;
    // The slot freed is 102 rows high, just enough for this image and its gutter, and far wider
    // than needed.
    EXPECT_TRUE(pages().place(patterned(300, 100, 2), again));
}

TEST_F(LabelPagesTest, RegionsFromBeforeAResetAreOnlyForgotten) {
    PageRegion old;
    ASSERT_TRUE(pages().place(patterned(50, 20, 1), old));
    pages().reset();
    EXPECT_EQ(pages().pageCount(), 0u);
    PageRegion fresh;
    ASSERT_TRUE(pages().place(patterned(50, 20, 2), fresh));
    pages().release(old);  // must not free the fresh slot at the same spot
    PageRegion third;
    ASSERT_TRUE(pages().place(patterned(50, 20, 3), third));
    // Had the old region freed the new slot, the third image would land on top of the fresh one.
    // The pixel check that follows makes sure its contents were not overwritten either.
    EXPECT_FALSE(third.x == fresh.x && third.y == fresh.y);
    EXPECT_EQ(pageAt(fresh, fresh.x, fresh.y), patterned(50, 20, 2).pixel(0, 0));
}

class LabelPagesDrawTest : public drawtest::DrawFixture {
protected:
    // The switch is static and outlasts the test, so it is put back here, where it also happens
    // after a failed assertion.
    void TearDown() override {
        Label::setSharedPagesEnabled(true);
        DrawFixture::TearDown();
    }
    void addLabels() {
        struct Case {
            const char* text;
            float size, x, y, rotation, scale;
            TextHAlignment align;
            Color4B colour;
        };
        // Turned, scaled and see-through labels are included because they depend on filtering and
        // blending at the edges, where a neighbour on the same page would show.
        const Case cases[] = {
            {"Score 1200", 40, 200, 1100, 0, 1, TextHAlignment::Left, {255, 255, 255, 255}},
            {"Level\n12", 60, 600, 1000, 0, 1, TextHAlignment::Center, {250, 200, 40, 255}},
            {"Best", 30, 150, 700, 30, 1, TextHAlignment::Right, {120, 230, 255, 200}},
            {"Wj|gy", 90, 420, 420, -12, 1.3f, TextHAlignment::Left, {255, 80, 120, 255}},
            {"0:59", 48, 640, 200, 0, 0.7f, TextHAlignment::Center, {255, 255, 255, 140}},
        };
        for (const Case& s : cases) {
            Label* l = Label::createWithTTF(s.text, kBold, s.size);
            l->setHorizontalAlignment(s.align);
            l->setTextColor(s.colour);
            l->setPosition(s.x, s.y);
            l->setRotation(s.rotation);
            l->setScale(s.scale);
            scene_->addChild(l);
        }
    }
};

TEST_F(LabelPagesDrawTest, LabelsDrawInOneCallAndLookAsWithATextureEach) {
    addLabels();
    const Image shared = render();
    // Five labels need one call because they share a page; with a texture each, every label needs
    // its own.
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawCalls(), 1u);

    // The labels are built anew after the switch, so that both pictures come from the same set of
    // texts and differ only in where the text is stored.
    scene_->removeAllChildren();
    Label::setSharedPagesEnabled(false);
    addLabels();
    const Image own = render();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawCalls(), 5u);
    ASSERT_EQ(shared.pixels.size(), own.pixels.size());
    EXPECT_TRUE(shared.pixels == own.pixels);
}

TEST_F(LabelPagesDrawTest, ACountingLabelAndComingAndGoingLabelsKeepToOnePage) {
    // This fixture does not empty the pages itself, and the count at the end must cover only the
    // labels made here.
    LabelPages::instance().reset();
    Label* counter = Label::createWithTTF("0", kBold, 40);
    counter->setPosition(400, 640);
    scene_->addChild(counter);
    for (int i = 0; i < 600; ++i) {
        // The number grows from 1 to 5 digits (599 * 37 is 22163), so the space the counter needs
        // changes along the way.
        counter->setString(std::to_string(i * 37));
        // Lengths from 1 to 9 letters and sizes from 20 to 69 keep asking for slots of different
        // shapes.
        Label* passing = Label::createWithTTF(std::string(size_t(1 + i % 9), 'M'), kBold, float(20 + i % 50));
        passing->setPosition(400, 300);
        scene_->addChild(passing);
        // A frame is run while both labels are in the scene, so their text is really placed and
        // drawn before the passing one goes.
        stepFrame();
        passing->removeFromParent();
    }
    stepFrame();
    EXPECT_EQ(LabelPages::instance().pageCount(), 1u);
}

}  // namespace
