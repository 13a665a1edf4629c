// The popup backdrop made on demand must not black out the screen before anything dims it.
#include <gtest/gtest.h>

#include "PopupFixture.h"

namespace {

using popuptest::PopupFixture;

TEST_F(PopupFixture, TheBackdropStartsInvisibleAndLetsTouchesThrough) {
    auto* scene = startHost();
    ASSERT_NE(scene, nullptr);
    runFrames(1);
    engine::ImageView* backdrop = scene->getOverlayLayer();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getOpacity(), 0);
    EXPECT_FALSE(backdrop->isTouchEnabled());
    EXPECT_EQ(backdrop, scene->getOverlayLayer());
}

}  // namespace
