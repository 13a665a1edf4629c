// The board of the play scene: where cells and offered pieces go on each screen shape, the
// pieces dealt at the start, the colour census and the timed countdown.
#include <gtest/gtest.h>

#include "engine/Label.h"
#include "game/progress/GameManager.h"
#include "scenario/PlayFixture.h"

namespace {

TEST(BoardLayoutTest, FiguresOfASixteenByTenScreenOfHeight1280) {
    // Header 124, bottom band 150: h = 104.5, gap 58.5.
    const BoardLayout l = BoardLayout::compute(800, 1280, 3, 124, 150);
    EXPECT_FLOAT_EQ(l.cellSpacing, 220);
    EXPECT_NEAR(l.rowY(0), 902.75, 1e-3);
    EXPECT_NEAR(l.rowY(1), 682.75, 1e-3);
    EXPECT_NEAR(l.rowY(2), 462.75, 1e-3);
    EXPECT_NEAR(l.columnX(0), 180, 1e-3);
    EXPECT_NEAR(l.columnX(1), 400, 1e-3);
    EXPECT_NEAR(l.columnX(2), 620, 1e-3);
    EXPECT_NEAR(l.optionRowY, 248.4, 1e-3);
    EXPECT_NEAR(l.slotX(0), 290, 1e-3);
    EXPECT_NEAR(l.slotX(1), 510, 1e-3);
    EXPECT_NEAR(l.controlRowY, 1080.33, 1e-2);
}

class BoardTest : public PlayFixture {};

struct ScreenCase {
    engine::Size frame;
    float visibleHeight;
    int screenType;
    float headerHeight, headerButtonY;
    float spacing, firstColumnX, topRowY, optionRowY, controlRowY;
};

TEST_F(BoardTest, CellsAndSlotsSitWhereTheScreenShapePutsThem) {
    const ScreenCase cases[] = {
        // H = 1280 on an 800-wide frame is class 2: header 116, bottom band 116.
        {{800, 1280}, 1280, 2, 116, 1222, 220, 180, 887.75f, 219.4667f, 1071.6667f},
        // The desktop default: header 124, bottom band 150; slot 0 at (290, 267.5).
        {{720, 1280}, 1423, 3, 124, 1361, 220, 180, 974.25f, 267.4667f, 1175.6667f},
        // Tall (ratio 2.0, class 4): header and band are 11 % and 12 % of the height, and the
        // header's buttons sit a third of the way up it.
        {{1080, 2160}, 1600, 4, 176, 1482.08f, 220, 180, 1070.75f, 324.0f, 1290.3333f},
        // Taller (ratio 2.11, class 5): 14 % and 15 %.
        {{720, 1520}, 1689, 5, 236.46f, 1530.5718f, 220, 180, 1130.81f, 385.006f, 1349.9633f},
        // Squat (class 1): the board shrinks to a spacing of 190.
        {{768, 1024}, 1067, 1, 116, 1009, 190, 210, 753.25f, 202.5333f, 911.0f},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        setFrameSize(c.frame);
        startGame(kGameModeMoves);
        ASSERT_FLOAT_EQ(scene->getVisibleSize().height, c.visibleHeight);
        EXPECT_EQ(scene->getScreenHeightType(), c.screenType);
        EXPECT_NEAR(scene->getHeaderBar()->getContentSize().height, c.headerHeight, 1e-2);
        EXPECT_NEAR(scene->getHeaderButtonY(), c.headerButtonY, 1e-2);
        EXPECT_NEAR(GameManager::getInstance()->getLayoutConfig().headerButtonY, c.headerButtonY, 1e-2);
        for (int k = 0; k < GameScene::kCellCount; ++k) {
            const engine::Vec2 p = worldOf(cell(k));
            EXPECT_NEAR(p.x, c.firstColumnX + (k % 3) * c.spacing, 1e-2) << "cell " << k;
            EXPECT_NEAR(p.y, c.topRowY - (k / 3) * c.spacing, 1e-2) << "cell " << k;
        }
        for (int slot = 0; slot < 2; ++slot) {
            const engine::Vec2 p = worldOf(piece(slot));
            EXPECT_NEAR(p.x, 400 + (slot == 0 ? -0.5f : 0.5f) * c.spacing, 1e-2) << "slot " << slot;
            EXPECT_NEAR(p.y, c.optionRowY, 1e-2) << "slot " << slot;
        }
        // The opening wobble ends at 0.9 on the squattest shape.
        const float rest = c.screenType == 1 ? 0.9f : 1.0f;
        EXPECT_FLOAT_EQ(cell(0)->getScaleX(), rest);
        EXPECT_FLOAT_EQ(piece(0)->getScaleY(), rest);
        EXPECT_NEAR(scene->getControlRowY(), c.controlRowY, 1e-2);
        EXPECT_NEAR(worldOf(scene->getLayer()->getChildByName("mode_value")).y, c.controlRowY - 30, 1e-2);
        // The score sits on the header's button line.
        EXPECT_NEAR(worldOf(scene->findChildByNameRecursive("score")).y, c.headerButtonY, 1e-2);
    }
}

TEST_F(BoardTest, ANewGameHasAnEmptyBoardAndTwoPiecesOnOffer) {
    startGame(kGameModeMoves);
    for (int k = 0; k < GameScene::kCellCount; ++k) {
        EXPECT_TRUE(cell(k)->isEmpty()) << k;
        EXPECT_FALSE(cell(k)->getChildByName(SticksCell::kDotName)->isVisible()) << k;
    }
    for (int slot = 0; slot < 2; ++slot) {
        SticksGroup* group = piece(slot);
        ASSERT_NE(group, nullptr) << slot;
        EXPECT_TRUE(scene->isOptionSlotFilled(slot));
        EXPECT_EQ(group->getLocalZOrder(), 1);
        EXPECT_GE(group->getSticks().size(), 1u);
        EXPECT_LE(group->getSticks().size(), 3u);
    }
    EXPECT_EQ(labelText("score"), "0");
    EXPECT_EQ(labelText("mode_value"), "150");
    // Dealing again with both slots filled adds nothing.
    const size_t children = scene->getLayer()->getChildrenCount();
    scene->fillOptions();
    EXPECT_EQ(scene->getLayer()->getChildrenCount(), children);
}

TEST_F(BoardTest, CensusCountsPlainSticksOfTheWholeBoard) {
    startGame(kGameModeMoves);
    putSticks(0, R"([{"a":0,"c":100},{"a":2,"c":100}])");
    EXPECT_TRUE(scene->getUsedColorSticksCount().empty()) << "magic sticks are not counted";

    putSticks(4, R"([{"a":0,"c":2},{"a":1,"c":2},{"a":3,"c":5}])");
    putSticks(8, R"([{"a":2,"c":5},{"a":3,"c":0}])");
    const ColorCounts expected{{2, 2}, {5, 2}, {0, 1}};
    EXPECT_EQ(scene->getUsedColorSticksCount(), expected);
}

TEST_F(BoardTest, TimedCountdownTicksEverySecondOnTheModeValue) {
    startGame(kGameModeTimed);  // 1.1 s have run
    EXPECT_EQ(scene->getSecondsLeft(), 149);
    EXPECT_EQ(labelText("mode_value"), "149");
    runSeconds(3);
    EXPECT_EQ(scene->getSecondsLeft(), 146);
    EXPECT_EQ(labelText("mode_value"), "146");
}

TEST_F(BoardTest, OnlyTheEndlessModeRestoresASavedBoard) {
    LevelManager::getInstance()->setProgress(R"({"cells":[[{"a":2,"c":3}],[],[],[],[],[],[],[],[]]})");
    for (int mode : {kGameModeMoves, kGameModeTimed}) {
        startGame(mode);
        EXPECT_TRUE(cell(0)->isEmpty()) << "mode " << mode;
    }
    startGame(kGameModeEndless);
    EXPECT_EQ(cell(0)->getStickColor(2), 3);
    // Cells without options: both pieces are dealt fresh.
    EXPECT_NE(piece(0), nullptr);
    EXPECT_NE(piece(1), nullptr);
}

}  // namespace
