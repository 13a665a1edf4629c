/*
 * Exercises a single stick: which colours and angles it accepts, how they become a sprite frame,
 * tint and rotation, and the particle burst it leaves when shattered. The slot angle and the shown
 * rotation are separate: create sets both, while setAngle changes the slot alone. The burst test
 * needs the stick inside a parent node, since the burst is added there, and then runs frames until
 * the particles are spent.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "BoardFixture.h"
#include "engine/Particles.h"
#include "engine/Sprite.h"
#include "game/board/Stick.h"
#include "game/progress/GameManager.h"

namespace {

class StickTest : public BoardFixture {};

TEST_F(StickTest, CreateRefusesWhatNoSlotOrPaletteHolds) {
    struct Case {
        int color, angle;
    };
    // Valid colours are 0 to 6 and 100, valid angles 0 to 3. 7, -1, 99 and 101 sit just outside
    // the colours, and -1 and 4 just outside the angles.
    const Case cases[] = {{7, 0}, {-1, 0}, {99, 0}, {101, 0}, {0, -1}, {3, 4}};
    for (const Case& c : cases) {
        // Cleared for each case so that exactly one line per refusal can be required.
        headless().clearLogLines();
        EXPECT_EQ(Stick::create(c.color, c.angle), nullptr) << c.color << "/" << c.angle;
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 1u) << c.color << "/" << c.angle;
        EXPECT_EQ(lines[0].rfind("[Stick] ", 0), 0u) << lines[0];
    }
}

TEST_F(StickTest, ColourPicksFrameAndTintAndAngleTurnsAtOnce) {
    const auto palette = GameManager::getInstance()->getVtrStickColor();
    auto* cache = engine::SpriteFrameCache::getInstance();
    const int colors[] = {0, 1, 2, 3, 4, 5, 6, 100};
    for (int color : colors) {
        // Spreads the colours over all four slots: colour 6 gets slot 2 and shows 90 degrees,
        // colour 100 gets slot 0. The magic colour is no palette index, so it takes white and a
        // frame of its own.
        const int angle = color % 4;
        Stick* stick = Stick::create(color, angle);
        ASSERT_NE(stick, nullptr) << color;
        const bool magic = color == 100;
        EXPECT_EQ(stick->getSpriteFrame(), cache->getSpriteFrameByName(magic ? "stick_linear.png" : "stick.png"));
        EXPECT_EQ(stick->getColor(), magic ? engine::Color3B::white() : palette[color]) << color;
        EXPECT_FLOAT_EQ(stick->getRotation(), angle * 45.0f) << color;
        EXPECT_EQ(stick->getStickColor(), color);
        EXPECT_EQ(stick->getAngle(), angle);
    }
}

// Turning the sprite is left to the caller, which can then animate it to the new slot. A refused
// angle keeps the previous slot.
TEST_F(StickTest, SetAngleMovesTheSlotButNotTheSprite) {
    Stick* stick = Stick::create(2, 0);
    stick->setAngle(2);
    EXPECT_EQ(stick->getAngle(), 2);
    EXPECT_FLOAT_EQ(stick->getRotation(), 0.0f);

    stick->setAngle(4);
    EXPECT_EQ(stick->getAngle(), 2) << "an angle that names no slot is refused";
}

TEST_F(StickTest, DescribeNamesColourAndAngle) {
    Stick* stick = Stick::create(100, 3);
    rapidjson::Document d;
    d.Parse(stick->describe().c_str());
    ASSERT_TRUE(d.IsObject());
    EXPECT_STREQ(d["type"].GetString(), "Stick");
    EXPECT_EQ(d["color"].GetInt(), 100);
    EXPECT_EQ(d["angle"].GetInt(), 3);
}

TEST_F(StickTest, ShatterBurstStaysWhereTheStickWasAndGoesOnceSpent) {
    auto* cell = engine::Node::create();
    scene->addChild(cell);
    Stick* stick = Stick::create(4, 1);
    stick->setPosition({80, 70});
    cell->addChild(stick);

    const engine::Color3B color{10, 20, 30};
    stick->showShatterEffect(color);
    ASSERT_EQ(cell->getChildrenCount(), 2u);
    // Holds a reference so that the burst can still be asked for its parent after the cell has let
    // go of it.
    engine::RefPtr<engine::ParticleSystem> burst;
    for (engine::Node* child : cell->getChildren())
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(child)) burst.reset(p);
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->getPosition(), engine::Vec2(80, 70));
    EXPECT_FLOAT_EQ(burst->getScale(), 0.5f);
    EXPECT_EQ(burst->getStartColor(), engine::Color4F(color, 1.0f));
    EXPECT_EQ(burst->getEndColor(), engine::Color4F(color, 0.0f));
    // The effect neither removes nor fades the stick; that stays with the caller.
    EXPECT_EQ(stick->getParent(), cell);
    EXPECT_EQ(stick->getOpacity(), 255);

    runFrames(3);
    EXPECT_GT(burst->getParticleCount(), 0u);
    EXPECT_EQ(burst->getParent(), cell);

    runSeconds(3);
    EXPECT_EQ(burst->getParent(), nullptr) << "a spent burst must leave the cell";
    EXPECT_EQ(cell->getChildrenCount(), 1u);
}

TEST_F(StickTest, ShatterWithoutAParentDoesNothing) {
    Stick* stick = Stick::create(1, 0);
    stick->showShatterEffect({1, 2, 3});
    // Without a parent the burst must not fall back to hanging on the stick itself.
    EXPECT_EQ(stick->getChildrenCount(), 0u);
}

}  // namespace
