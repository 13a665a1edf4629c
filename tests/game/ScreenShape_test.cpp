// The screen-shape table: the thresholds between types and what an unknown type reads as.
#include <gtest/gtest.h>

#include "game/progress/ScreenShape.h"

namespace {

TEST(ScreenShape, TheRatioPicksTheTypeAtEachThreshold) {
    struct Case {
        float width, height;
        int type;
    };
    const Case cases[] = {
        {800, 1000, 1}, {800, 1183.9f, 1}, {800, 1184, 2}, {800, 1296, 3},  {800, 1295.9f, 2},
        {800, 1584, 4}, {800, 1583.9f, 3}, {800, 1680, 5},    {800, 1679.9f, 4}, {800, 4000, 5},
        {0, 1280, 1},   {-5, 1280, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenHeightTypeFor(c.width, c.height), c.type) << c.width << "x" << c.height;
}

TEST(ScreenShape, EveryTypeReadsItsOwnRowAndAnUnknownOneTheNearest) {
    for (int type = 1; type <= 5; ++type) EXPECT_EQ(screenShapeFor(type).type, type);
    EXPECT_EQ(screenShapeFor(0).type, 1);
    EXPECT_EQ(screenShapeFor(9).type, 5);
    // The tall shapes' bands follow the visible height; the squat ones' do not.
    EXPECT_FLOAT_EQ(screenShapeFor(5).headerHeightFor(1700), 0.14f * 1700);
    EXPECT_FLOAT_EQ(screenShapeFor(3).headerHeightFor(1700), 124);
}

}  // namespace
