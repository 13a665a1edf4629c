// The radial (and bar) progress timer over a sprite.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DrawFixture.h"
#include "engine/Actions.h"
#include "engine/ProgressTimer.h"

using namespace engine;
using drawtest::colorNear;
using drawtest::solidTexture;

class ProgressTest : public drawtest::DrawFixture {
protected:
    /// A 200 x 200 timer centred on (400, 640) over a white sprite.
    ProgressTimer* addTimer() {
        // The texture is 400 texels wide but the timer is expected to measure 200, so one unit
        // covers two texels.
        ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(solidTexture(400, 400, kWhite)));
        timer->setPosition(400, 640);
        scene_->addChild(timer);
        return timer;
    }
    // The offset is measured from the timer's centre with y pointing up. Red alone is enough to
    // decide, because the sprite is white and everything unlit is dark.
    bool lit(const Image& image, Vec2 offset) { return at(image, Vec2(400, 640) + offset).r > 128; }

    static constexpr Color4B kWhite{255, 255, 255, 255};
};

TEST_F(ProgressTest, RadialFillsClockwiseFromTwelve) {
    const Vec2 topRight(50, 50), bottomRight(50, -50), bottomLeft(-50, -50), topLeft(-50, 50);
    // Points just either side of 12 o'clock, and one on each side of the 10 % ray (36°).
    const Vec2 justRightOfTwelve(5, 90), justLeftOfTwelve(-5, 90), at30(40, 69), at45(60, 60);
    struct Case {
        float percent;
        bool reverse;
        std::vector<Vec2> lit, dark;
    };
    // Ten percent is a 36° sector, so the point at 30° is lit and the one at 45° is not. A quarter
    // is exactly the top right square, or the top left one when reversed. The points beside twelve
    // o'clock catch a sweep that starts on the wrong side.
    const Case cases[] = {
        {0, false, {}, {topRight, bottomRight, bottomLeft, topLeft}},
        {10, false, {justRightOfTwelve, at30}, {at45, justLeftOfTwelve, bottomRight}},
        {25, false, {topRight}, {bottomRight, bottomLeft, topLeft}},
        {50, false, {topRight, bottomRight}, {bottomLeft, topLeft}},
        {75, false, {topRight, bottomRight, bottomLeft}, {topLeft, justLeftOfTwelve}},
        {100, false, {topRight, bottomRight, bottomLeft, topLeft, justLeftOfTwelve}, {}},
        {25, true, {topLeft}, {topRight, bottomRight, bottomLeft}},
    };
    ProgressTimer* timer = addTimer();
    EXPECT_EQ(timer->getContentSize(), Size(200, 200));
    // One timer serves all cases, so both settings are written each time and a reversed direction
    // can't carry over.
    for (const Case& c : cases) {
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.percent);
        Image image = render();
        for (Vec2 p : c.lit) EXPECT_TRUE(lit(image, p)) << c.percent << "% at " << p.x << "," << p.y;
        for (Vec2 p : c.dark) EXPECT_FALSE(lit(image, p)) << c.percent << "% at " << p.x << "," << p.y;
        // The sprite reaches 100 units above the centre, so a point at 120 must stay dark even at
        // 100 percent.
        EXPECT_FALSE(lit(image, {0, 120})) << "outside the sprite";
    }
}

TEST_F(ProgressTest, BarFillsFromTheLeft) {
    ProgressTimer* timer = addTimer();
    timer->setType(ProgressTimer::Type::Bar);
    // Half of the 200 unit width puts the edge at the centre, with one test point 50 units to each
    // side.
    timer->setPercentage(50);
    Image image = render();
    EXPECT_TRUE(lit(image, {-50, 0}));
    EXPECT_FALSE(lit(image, {50, 0}));
}

TEST_F(ProgressTest, DrawsInTheSpritesColour) {
    ProgressTimer* timer = addTimer();
    // The colour is set on the inner sprite, not on the timer. Over a white texture the tint comes
    // out unchanged.
    timer->getSprite()->setColor({224, 123, 0});
    timer->setPercentage(100);
    EXPECT_TRUE(colorNear(at(render(), {400, 640}), {224, 123, 0, 255}));
}

TEST_F(ProgressTest, PercentageStaysWithinRange) {
    ProgressTimer* timer = addTimer();
    struct Case {
        float given, kept;
    };
    // Finite values are clamped to 0..100, but infinity becomes 0 like NaN and not 100. A stored
    // NaN would fail the comparison, since it equals nothing.
    const Case cases[] = {{40, 40}, {150, 100}, {-5, 0}, {NAN, 0}, {INFINITY, 0}};
    for (const Case& c : cases) {
        timer->setPercentage(c.given);
        EXPECT_EQ(timer->getPercentage(), c.kept) << c.given;
    }
    // 12.5 has an exact binary form, so the text from describe() carries no rounding digits.
    timer->setPercentage(12.5f);
    EXPECT_NE(timer->describe().find("\"percentage\":12.5"), std::string::npos) << timer->describe();
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTest, ProgressToActionDrivesIt) {
    ProgressTimer* timer = addTimer();
    // The action starts from the current 0, so half its time gives 20. One frame moves it by about
    // 1.3, which the tolerance of 2 allows for.
    timer->runAction(ProgressTo::create(0.5f, 40));
    runSeconds(0.25);
    EXPECT_NEAR(timer->getPercentage(), 20, 2);
    // At 0.55 s the action is over, and it must have stopped on 40 without overshooting.
    runSeconds(0.3);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 40);
}
