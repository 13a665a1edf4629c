// Colour marks: seven shapes that stay told apart however their sticks are turned, on every
// palette stick (never the magic one) while the setting is on, and on or off at once when it flips.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "BoardFixture.h"
#include "game/board/Stick.h"
#include "game/board/StickMark.h"
#include "game/board/SticksGroup.h"
#include "game/progress/GameManager.h"

namespace {

class StickMarkTest : public BoardFixture {};

constexpr int kGrid = 24;  // samples a side over the mark's box

// Which samples of the box the shape covers, turned by `degrees`.
std::vector<bool> coverage(int color, float degrees) {
    const auto triangles = StickMark::shapeTriangles(color);
    const float turn = degrees * std::numbers::pi_v<float> / 180;
    const float box = StickMark::kHalfSize * 1.2f;
    std::vector<bool> covered(kGrid * kGrid, false);
    for (int gy = 0; gy < kGrid; ++gy) {
        for (int gx = 0; gx < kGrid; ++gx) {
            // Turn the sample back instead of the shape forward.
            const float x = (gx + 0.5f) / kGrid * 2 * box - box, y = (gy + 0.5f) / kGrid * 2 * box - box;
            const engine::Vec2 p{x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn)};
            for (size_t t = 0; t + 2 < triangles.size() && !covered[gy * kGrid + gx]; t += 3) {
                const auto side = [&](engine::Vec2 a, engine::Vec2 b) {
                    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                };
                const float d0 = side(triangles[t], triangles[t + 1]), d1 = side(triangles[t + 1], triangles[t + 2]),
                            d2 = side(triangles[t + 2], triangles[t]);
                covered[gy * kGrid + gx] = (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
            }
        }
    }
    return covered;
}

TEST_F(StickMarkTest, SevenShapesStayApartAtEveryAngleASticksTakes) {
    const float angles[] = {0, 45, 90, 135, 180};
    for (int a = 0; a < Stick::kPaletteSize; ++a) {
        ASSERT_FALSE(StickMark::shapeTriangles(a).empty()) << a;
        for (int b = a + 1; b < Stick::kPaletteSize; ++b) {
            for (float ta : angles) {
                for (float tb : angles) {
                    const auto ca = coverage(a, ta), cb = coverage(b, tb);
                    int differ = 0, covered = 0;
                    for (size_t i = 0; i < ca.size(); ++i) {
                        differ += ca[i] != cb[i];
                        covered += ca[i] || cb[i];
                    }
                    // A good part of what either covers is not covered by the other.
                    EXPECT_GT(differ, covered / 4) << a << " at " << ta << " vs " << b << " at " << tb;
                }
            }
        }
    }
    EXPECT_TRUE(StickMark::shapeTriangles(Stick::kMagicColor).empty());
    EXPECT_EQ(StickMark::create(Stick::kMagicColor), nullptr);
    EXPECT_EQ(StickMark::create(7), nullptr);
}

TEST_F(StickMarkTest, PaletteSticksCarryMarksOnlyWhileTheSettingIsOn) {
    const auto marks = [](engine::Node* stick) {
        int n = 0;
        for (engine::Node* child : stick->getChildren()) n += child->getName() == StickMark::kName;
        return n;
    };
    Stick* before = Stick::create(3, 1);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(marks(before), 0) << "off by default";

    GameManager::getInstance()->setColourMarksEnabled(true);
    for (int color : {0, 1, 2, 3, 4, 5, 6, Stick::kMagicColor}) {
        Stick* stick = Stick::create(color, color % 4);
        ASSERT_NE(stick, nullptr);
        EXPECT_EQ(marks(stick), color == Stick::kMagicColor ? 0 : 2) << color;
    }

    // A piece on screen before the switch flips gets them at once, and loses them again.
    scene->addChild(before);
    StickMark::refreshTree(scene);
    EXPECT_EQ(marks(before), 2);
    StickMark::refreshTree(scene);
    EXPECT_EQ(marks(before), 2) << "refreshing twice adds none";
    GameManager::getInstance()->setColourMarksEnabled(false);
    StickMark::refreshTree(scene);
    EXPECT_EQ(marks(before), 0);
}

}  // namespace
