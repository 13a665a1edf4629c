// Sprites: size from the frame, tint and opacity, nine-slice, UV orientation, batching.
#include <gtest/gtest.h>

#include <set>

#include "DrawFixture.h"
#include "engine/Sprite.h"

using namespace engine;
using drawtest::colorNear;
using drawtest::solidTexture;

namespace {

// Four bands of pixels: rows [0, h/2) get `top`, the rest `bottom`; columns [0, w/2) are
// swapped for `left` when given, so orientation and mirroring show.
Texture2D* quadrantTexture(int w, int h, Color4B topLeft, Color4B topRight, Color4B bottomLeft, Color4B bottomRight) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row 0 is the top of the image. With an odd width or height the division rounds down,
            // so the right or bottom half gets the extra pixel.
            Color4B c = y < h / 2 ? (x < w / 2 ? topLeft : topRight) : (x < w / 2 ? bottomLeft : bottomRight);
            uint8_t* p = &image.pixels[(size_t(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return Texture2D::createWithImage(std::move(image));
}

// 128x128 pixels: 32-pixel red corners, green edges, blue middle.
Texture2D* panelTexture() {
    // The border is 32 of 128 pixels, a quarter of each side, which is what the centre rectangle
    // (0.25, 0.25, 0.5, 0.5) in the nine-slice test cuts off. The colours tell corners, edges and
    // middle apart after stretching.
    Image image;
    image.width = image.height = 128;
    image.pixels.resize(128 * 128 * 4);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            bool edgeX = x < 32 || x >= 96, edgeY = y < 32 || y >= 96;
            Color4B c = edgeX && edgeY ? Color4B(255, 0, 0, 255) : (edgeX || edgeY) ? Color4B(0, 255, 0, 255)
                                                                                   : Color4B(0, 0, 255, 255);
            uint8_t* p = &image.pixels[(size_t(y) * 128 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    return Texture2D::createWithImage(std::move(image));
}

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255),
    kBlack(0, 0, 0, 255);

}  // namespace

class SpriteDrawTest : public drawtest::DrawFixture {
protected:
    // The sprite goes straight into the scene unless a parent is given. Its anchor is left at the
    // centre, so the position is the middle of the sprite.
    Sprite* addSprite(Texture2D* texture, Vec2 position, Node* parent = nullptr) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(position);
        (parent ? parent : scene_)->addChild(sprite);
        return sprite;
    }
};

TEST_F(SpriteDrawTest, ContentSizeIsTheFrameInDesignUnits) {
    struct Case {
        Rect framePixels;
        Size units;
    };
    // Two pixels make one unit, so 320 x 64 pixels become 160 x 32 units. The odd sizes show that
    // halves are kept and not rounded: 31 x 7 gives 15.5 x 3.5.
    const Case cases[] = {{{0, 0, 320, 64}, {160, 32}}, {{10, 20, 31, 7}, {15.5f, 3.5f}}};
    Texture2D* texture = solidTexture(400, 100, kWhite);
    for (const Case& c : cases) {
        Sprite* sprite = Sprite::createWithSpriteFrame(SpriteFrame::create(texture, c.framePixels));
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->getContentSize(), c.units);
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    }
    EXPECT_EQ(Sprite::createWithTexture(texture)->getContentSize(), Size(200, 50));
}

TEST_F(SpriteDrawTest, TintAndOpacityMultiplyTheTexture) {
    struct Case {
        Color4B texture;
        Color3B tint;
        uint8_t opacity;
        Color4B expected;  // over the black clear colour
    };
    // Texture, tint and opacity are multiplied as fractions of 255: white tinted 200 at opacity
    // 128 over black is 200 * 128 / 255, about 100. Opacity 0 leaves the clear colour.
    const Case cases[] = {
        {kWhite, {200, 100, 50}, 255, {200, 100, 50, 255}},
        {kWhite, {200, 100, 50}, 128, {100, 50, 25, 255}},
        {{128, 255, 64, 255}, {255, 128, 255}, 255, {128, 128, 64, 255}},
        {kWhite, {255, 255, 255}, 0, kBlack},
    };
    for (const Case& c : cases) {
        scene_->removeAllChildren();
        Sprite* sprite = addSprite(solidTexture(64, 64, c.texture), {400, 640});
        sprite->setColor(c.tint);
        sprite->setOpacity(c.opacity);
        Image image = render();
        EXPECT_TRUE(colorNear(at(image, {400, 640}), c.expected)) << int(c.opacity);
        // 64 pixels are 32 units, so the sprite reaches from y 624 to 656 and 700 is well clear of
        // it.
        EXPECT_TRUE(colorNear(at(image, {400, 700}), kBlack)) << "outside the sprite";
    }
}

TEST_F(SpriteDrawTest, OpacityCascadesOnlyWhenTheParentCascades) {
    for (bool cascade : {true, false}) {
        scene_->removeAllChildren();
        Node* parent = Node::create();
        scene_->addChild(parent);
        parent->setCascadeOpacityEnabled(cascade);
        parent->setOpacity(128);
        addSprite(solidTexture(64, 64, kWhite), {400, 640}, parent);
        // The sprite itself is fully opaque. White at the parent's 128 over black reads 128;
        // without cascading the parent's opacity must not reach the child at all.
        uint8_t expected = cascade ? 128 : 255;
        EXPECT_TRUE(colorNear(at(render(), {400, 640}), {expected, expected, expected, 255})) << cascade;
    }
}

TEST_F(SpriteDrawTest, TextureTopIsDrawnAtTheTopAndFlipMirrors) {
    Texture2D* texture = quadrantTexture(64, 64, kRed, kGreen, kBlue, kWhite);
    struct Case {
        bool flipped;
        // The sprite's quadrants are 16 units wide, so an offset of 8 each way lands in the middle
        // of one, away from the filtered borders between colours.
        Vec2 offset;  // from the sprite's centre, 32x32 units
        Color4B expected;
    };
    const Case cases[] = {
        {false, {-8, 8}, kRed}, {false, {8, 8}, kGreen}, {false, {-8, -8}, kBlue}, {false, {8, -8}, kWhite},
        {true, {-8, 8}, kGreen}, {true, {8, 8}, kRed},   {true, {-8, -8}, kWhite}, {true, {8, -8}, kBlue},
    };
    Sprite* sprite = addSprite(texture, {400, 640});
    for (const Case& c : cases) {
        // One sprite serves all cases and the flag is set each time, so no case depends on the one
        // before it. Flipping swaps left and right only: red moves from the top left to the top
        // right.
        sprite->setFlippedX(c.flipped);
        EXPECT_TRUE(colorNear(at(render(), Vec2(400, 640) + c.offset), c.expected))
            << "flipped " << c.flipped << " at " << c.offset.x << "," << c.offset.y;
    }
}

TEST_F(SpriteDrawTest, NineSliceKeepsItsCornersWhenStretched) {
    // The frame is 64 units with 16-unit caps; stretched to 400 x 200 from (200, 500).
    struct Case {
        Vec2 point;
        Color4B nineSlice, plain;
    };
    // Stretched plainly, the 16-unit corner grows to 16 * 400 / 64 = 100 units across and 16 * 200
    // / 64 = 50 up. The point (240, 508) is 40 units in and 8 up: past the 16-unit cap of the
    // nine-slice, which makes it green, but still inside the stretched corner, which is red.
    const Case cases[] = {
        {{208, 508}, kRed, kRed},     // inside the bottom-left corner either way
        {{240, 508}, kGreen, kRed},   // plain stretching widens the corner to 100 units
        {{208, 540}, kGreen, kRed},
        {{400, 600}, kBlue, kBlue},
        {{592, 692}, kRed, kRed},     // top-right corner
        {{592, 600}, kGreen, kGreen},
        {{560, 692}, kGreen, kRed},
    };
    for (bool nineSlice : {true, false}) {
        scene_->removeAllChildren();
        Sprite* sprite = addSprite(panelTexture(), {200, 500});
        // With the anchor at the corner the sprite covers x 200 to 600 and y 500 to 700, which is
        // what the points above are measured against.
        sprite->setAnchorPoint({0, 0});
        if (nineSlice) sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
        sprite->setContentSize({400, 200});
        EXPECT_EQ(sprite->isNineSlice(), nineSlice);
        Image image = render();
        for (const Case& c : cases)
            EXPECT_TRUE(colorNear(at(image, c.point), nineSlice ? c.nineSlice : c.plain))
                << (nineSlice ? "nine-slice" : "plain") << " at " << c.point.x << "," << c.point.y;
    }
}

TEST_F(SpriteDrawTest, NineSliceSlicesMeetWithoutSeams) {
    // Heights and offsets that put slice edges between pixels.
    int seamPixels = 0;
    // The uneven steps shift the slice edges against the pixel grid from one pass to the next, so
    // that rounding errors of many sizes are met.
    for (float h = 70; h < 260; h += 7.3f) {
        for (float y = 500; y < 503; y += 0.7f) {
            scene_->removeAllChildren();
            Sprite* sprite = addSprite(solidTexture(200, 200, kWhite), {400.3f, y});
            sprite->setCenterRectNormalized(Rect(0.4f, 0.4f, 0.2f, 0.2f));
            sprite->setContentSize({600 + h, h});
            Image image = render();
            // The sprite is white on black, so a dark pixel inside it is a gap. The column stops 2
            // units short of the top and bottom, where the outer edge itself may be blended.
            for (float up = -h / 2 + 2; up < h / 2 - 2; up += 1) seamPixels += at(image, {400, y + up}).r < 128;
            // The narrowest sprite is 670 units wide and reaches from about 65 to 735, so this row
            // stays inside at every size.
            for (float x = 120; x < 680; x += 1) seamPixels += at(image, {x, y}).r < 128;
        }
    }
    EXPECT_EQ(seamPixels, 0);
}

TEST(NineSliceGeometry, CapsShrinkWhenTheContentIsSmallerThanThem) {
    // This test has no fixture to set the scale, so it does so itself, and it resets the director
    // at the end to keep the change from leaking into other tests.
    Director::getInstance()->setContentScaleFactor(2);
    // 64-unit frame, caps of 16 units on each side.
    SpriteFrame* frame = SpriteFrame::create(solidTexture(128, 128, kWhite), Rect(0, 0, 128, 128));
    const Rect centre(0.25f, 0.25f, 0.5f, 0.5f);
    struct Case {
        Size size;
        std::set<float> xs, ys;
    };
    // The sets hold the slice edges along each axis. A width of 20 cannot hold two caps of 16, so
    // each shrinks to 10 and the middle vanishes, leaving 0, 10 and 20. At 32 the caps just fit
    // and the middle is empty.
    const Case cases[] = {
        {{200, 100}, {0, 16, 184, 200}, {0, 16, 84, 100}},
        {{20, 100}, {0, 10, 20}, {0, 16, 84, 100}},  // caps halve to fit the width
        {{32, 32}, {0, 16, 32}, {0, 16, 32}},
    };
    for (const Case& c : cases) {
        Renderer renderer;
        drawFrame(renderer, AffineTransform::identity(), frame, c.size, kWhite, BlendMode::Alpha, &centre);
        std::set<float> xs, ys;
        // Neighbouring slices share their edges, so the sets collapse the repeats. The comparison
        // is exact: an edge that two slices place slightly differently would show up as an extra
        // entry.
        for (const Vertex& v : renderer.drawList().vertices()) {
            xs.insert(v.position.x);
            ys.insert(v.position.y);
        }
        EXPECT_EQ(xs, c.xs) << c.size.width;
        EXPECT_EQ(ys, c.ys) << c.size.width;
        EXPECT_EQ(renderer.drawList().drawCallCount(), 1u);
    }
    Director::reset();
}

TEST_F(SpriteDrawTest, CentreRectangleOutsideTheFrameIsClamped) {
    Sprite* sprite = addSprite(panelTexture(), {400, 640});
    sprite->setCenterRectNormalized(Rect(0.5f, -1, 2, 0.5f));
    EXPECT_TRUE(sprite->isNineSlice());
    // The origin is clamped first and the size then cut to what is left: y goes from -1 to 0 and
    // keeps its height of 0.5, and the width of 2 is cut to 0.5. Simply intersecting it with the
    // frame would have left nothing.
    EXPECT_EQ(sprite->getCenterRectNormalized(), Rect(0.5f, 0, 0.5f, 0.5f));
    // A default rectangle is the way back to plain stretching.
    sprite->setCenterRectNormalized(Rect());
    EXPECT_FALSE(sprite->isNineSlice());
}

TEST_F(SpriteDrawTest, TwoHundredSpritesOfOneAtlasBatchIntoAFewDrawCalls) {
    Texture2D* atlas = quadrantTexture(64, 64, kRed, kGreen, kBlue, kWhite);
    // The four frames are different pixel areas of one texture, so changing frames should not by
    // itself end a batch.
    const Rect frames[4] = {{0, 0, 32, 32}, {32, 0, 32, 32}, {0, 32, 32, 32}, {32, 32, 32, 32}};
    for (int i = 0; i < 200; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrame(SpriteFrame::create(atlas, frames[i % 4]));
        sprite->setPosition(float(20 + (i % 20) * 38), float(100 + (i / 20) * 100));
        // Every sprite gets its own rotation and a changing tint, so the batch has to carry both
        // in its vertices instead of in state set for each call.
        sprite->setRotation(float(i * 7));
        sprite->setColor({uint8_t(i), 200, uint8_t(255 - i)});
        scene_->addChild(sprite);
    }
    stepFrame();
    size_t calls = Director::getInstance()->getRenderer()->getDrawCalls();
    RecordProperty("drawCalls", int(calls));
    // The upper bound leaves a little room beyond a single batch, and the lower one makes sure
    // that something was drawn at all.
    EXPECT_LE(calls, 3u);
    EXPECT_GE(calls, 1u);
}
