// Dragging offered pieces with real touches: lifting, placing, flying home, the hover turn, the
// cancelled drag, and tapping cells.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "scenario/PlayFixture.h"

namespace {

// Plays a running scene through touches and checks what each gesture does to the piece, the cells,
// the move count and the sounds. A test puts known sticks on cells and pieces, moves the finger,
// then runs the clock as long as an animation or the half-second hover check needs. A held piece
// rides kRide above the finger, so a release over a cell happens that far below its centre. One
// fixture plays a moves game for the gestures, the other an endless game for XP and levels.
class DraggingTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        startGame(kGameModeMoves);
    }

    // Lists the taken slots in rising order, so a result can be compared with a plain list. Slots
    // run from 0 to 3 in steps of 45 degrees.
    std::vector<int> anglesOf(const SticksGroup* group) const {
        std::vector<int> flags = group->getFilledAngles();
        std::vector<int> angles;
        for (int a = 0; a < 4; ++a)
            if (flags[a]) angles.push_back(a);
        return angles;
    }
};

TEST_F(DraggingTest, ADropOnACellThatFitsMovesTheSticksAndDealsANewPiece) {
    SticksGroup* group = offer(0, R"([{"a":0,"c":1},{"a":2,"c":3}])");
    liftTo(0, worldOf(cell(4)));
    EXPECT_TRUE(group->isLifted());
    EXPECT_EQ(group->getLocalZOrder(), 2);
    EXPECT_EQ(timesPlayed("soundFiles/stick_move.mp3"), 1);
    touchUp(worldOf(cell(4)) - engine::Vec2(0, kRide));

    EXPECT_EQ(cell(4)->getStickColor(0), 1);
    EXPECT_EQ(cell(4)->getStickColor(2), 3);
    // The stick node itself has to hang under the cell now, not under the piece that was dropped.
    EXPECT_EQ(cell(4)->getStick(0)->getParent(), cell(4));
    EXPECT_NE(piece(0), group) << "the placed piece is gone and a new one is on offer";
    ASSERT_NE(piece(0), nullptr);
    EXPECT_EQ(piece(0)->getPosition(), scene->getOptionSlotPosition(0));
    EXPECT_EQ(timesPlayed("soundFiles/stick_place.mp3"), 1);
    EXPECT_EQ(scene->getMovesLeft(), 149);
}

TEST_F(DraggingTest, APieceTakesTheTurnThatFitsWhenDropped) {
    // Slots 1 and 2 are taken. Turning the piece's 0 and 1 forward by one gives 1 and 2, by two
    // gives 2 and 3, and by three gives 3 and 0, the only turn that fits.
    putSticks(4, R"([{"a":1,"c":5},{"a":2,"c":5}])");
    offer(0, R"([{"a":0,"c":1},{"a":1,"c":3}])");
    dropOnCell(0, 4);
    // One step back: 0 → 3, 1 → 0.
    EXPECT_EQ(cell(4)->getStickColor(3), 1);
    EXPECT_EQ(cell(4)->getStickColor(0), 3);
    runSeconds(0.5);
    // A stick looks the same after half a circle, so the angle is compared modulo 180. Adding 360
    // keeps a negative angle positive: -45 becomes 315, which leaves 135, the angle of slot 3.
    EXPECT_NEAR(std::fmod(cell(4)->getStick(3)->getRotation() + 360, 180), 135, 1e-3);
}

TEST_F(DraggingTest, AFailedDropFliesHomeAndCostsNothing) {
    putSticks(4, R"([{"a":0,"c":5},{"a":1,"c":5},{"a":2,"c":5},{"a":3,"c":5}])");
    struct Case {
        const char* what;
        engine::Vec2 centre;
    };
    const engine::Vec2 full = worldOf(cell(4));
    const Case cases[] = {
        {"over a full cell", full},
        {"between two cells", (worldOf(cell(0)) + worldOf(cell(1))) * 0.5f},
        {"above the board", {400, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AudioEngine::clearPlayedFiles();
        SticksGroup* group = piece(0);
        dropAt(0, c.centre);
        EXPECT_EQ(timesPlayed("soundFiles/stick_move.mp3"), 2) << "lift and flight home";
        // Lets the flight end; only then is the piece expected in its place, idle and back at
        // order 1.
        runSeconds(0.2);
        EXPECT_EQ(piece(0), group);
        EXPECT_EQ(group->getPosition(), scene->getOptionSlotPosition(0));
        EXPECT_TRUE(group->isIdle());
        EXPECT_EQ(group->getLocalZOrder(), 1);
        EXPECT_EQ(cell(4)->getSticks().size(), 4u);
        EXPECT_EQ(scene->getMovesLeft(), 150);
        EXPECT_EQ(timesPlayed("soundFiles/stick_place.mp3"), 0);
    }
}

TEST_F(DraggingTest, ATapOnAPieceNeitherLiftsNorTurnsIt) {
    SticksGroup* group = offer(1, R"([{"a":0,"c":1}])");
    const engine::Vec2 at = worldOf(group);
    touchDown(at);
    touchMove(at + engine::Vec2(3, 3));  // within the jitter allowance
    touchUp(at + engine::Vec2(3, 3));
    EXPECT_FALSE(group->isLifted());
    EXPECT_EQ(group->getPosition(), at);
    EXPECT_EQ(anglesOf(group), std::vector<int>{0});
    EXPECT_EQ(group->getLocalZOrder(), 2) << "a touch without a lift leaves the piece on top";
    EXPECT_EQ(timesPlayed("soundFiles/stick_move.mp3"), 0);
}

TEST_F(DraggingTest, HeldOverACellAPieceTurnsToFitHalfASecondAfterEnteringIt) {
    putSticks(4, R"([{"a":0,"c":5}])");
    SticksGroup* group = offer(0, R"([{"a":0,"c":1}])");
    liftTo(0, worldOf(cell(4)));  // entered cell 4 on the first move over it
    EXPECT_EQ(scene->getHoverCell(), cell(4));
    // 0.3 s is short of the half-second delay and 0.6 s is past it, so the two checks bracket the
    // moment of the turn.
    runSeconds(0.3);
    EXPECT_EQ(anglesOf(group), std::vector<int>{0}) << "not yet";
    runSeconds(0.3);
    EXPECT_EQ(anglesOf(group), std::vector<int>{1});
    // The slots are checked at once, but the drawn rotation only after a further wait that lets
    // the turn animation reach 45 degrees.
    runSeconds(0.2);
    EXPECT_NEAR(group->getStick(1)->getRotation(), 45, 1e-3);
    // Now it fits as it is: the drop places it without a further turn.
    touchUp(worldOf(cell(4)) - engine::Vec2(0, kRide));
    EXPECT_EQ(cell(4)->getStickColor(1), 1);
    EXPECT_EQ(scene->getHoverCell(), nullptr);
}

TEST_F(DraggingTest, MovingToAnotherCellRestartsTheHoverDelay) {
    putSticks(3, R"([{"a":0,"c":5}])");
    // Cell 3 would turn a piece on slot 0 by one step, cell 4 by two, so the slot it ends on tells
    // which cell the hover check used.
    putSticks(4, R"([{"a":0,"c":5},{"a":1,"c":5}])");
    SticksGroup* group = offer(0, R"([{"a":0,"c":1}])");
    liftTo(0, worldOf(cell(3)));
    runSeconds(0.3);
    // Into cell 4 with a few moves (the piece follows the finger).
    const engine::Vec2 finger = worldOf(cell(4)) - engine::Vec2(0, kRide);
    touchMove(finger);
    EXPECT_EQ(scene->getHoverCell(), cell(4));
    runSeconds(0.35);  // 0.5 s after entering cell 3, but not after entering 4
    EXPECT_EQ(anglesOf(group), std::vector<int>{0});
    runSeconds(0.2);
    EXPECT_EQ(anglesOf(group), std::vector<int>{2}) << "cell 4's fit: two steps";

    runSeconds(0.3);  // the turn has ended: only an idle piece notices cells
    // Back into cell 3: a new pair again, which turns the piece to cell 3's fit (slot 0 taken → 2 is free).
    touchMove(worldOf(cell(3)) - engine::Vec2(0, kRide));
    EXPECT_EQ(scene->getHoverCell(), cell(3));
    runSeconds(0.6);
    EXPECT_EQ(anglesOf(group), std::vector<int>{2}) << "already fits cell 3: left alone";
}

TEST_F(DraggingTest, AHoverTurnDueAfterTheDropDoesNothing) {
    putSticks(4, R"([{"a":0,"c":5}])");
    SticksGroup* group = offer(0, R"([{"a":0,"c":1}])");
    liftTo(0, worldOf(cell(4)));
    // Released over an empty cell instead, before the hover check is due.
    touchMove(worldOf(cell(8)) - engine::Vec2(0, kRide));
    touchUp(worldOf(cell(8)) - engine::Vec2(0, kRide));
    EXPECT_NE(piece(0), group);
    // Runs past the half second counted from entering cell 4. The late check must not move the
    // stick that now lies in cell 8.
    runSeconds(0.6);
    EXPECT_EQ(cell(8)->getStickColor(0), 1);
}

TEST_F(DraggingTest, ACancelledDragSendsThePieceHome) {
    SticksGroup* group = offer(0, R"([{"a":0,"c":1}])");
    liftTo(0, worldOf(cell(4)));
    headless().loop().touchCancel(worldOf(cell(4)) - engine::Vec2(0, kRide));
    EXPECT_EQ(timesPlayed("soundFiles/stick_move.mp3"), 2);
    runSeconds(0.2);
    EXPECT_EQ(group->getPosition(), scene->getOptionSlotPosition(0));
    EXPECT_TRUE(cell(4)->isEmpty());
    EXPECT_EQ(scene->getHoverCell(), nullptr);
    // Passes the moment when the cancelled drag's hover check would have been due; the piece must
    // keep its slot.
    runSeconds(0.6);
    EXPECT_EQ(anglesOf(group), std::vector<int>{0});

    // The next touch lifts and places it as usual.
    dropOnCell(0, 4);
    EXPECT_EQ(cell(4)->getStickColor(0), 1);
}

TEST_F(DraggingTest, TapsOnACellTurnItOnceUntilTheTurnHasEnded) {
    // A turn moves each stick one slot on, and 3 wraps to 0, so the sticks in 0 and 3 go to 1 and
    // 0. Had the second tap counted, they would be in 2 and 1.
    putSticks(0, R"([{"a":0,"c":2},{"a":3,"c":4}])");
    const engine::Vec2 at = worldOf(cell(0));
    tap(at);
    tap(at);  // 2 frames later: the cell is still turning
    runSeconds(0.2);
    EXPECT_EQ(cell(0)->getStickColor(1), 2);
    EXPECT_EQ(cell(0)->getStickColor(0), 4);
    EXPECT_EQ(scene->getMovesLeft(), 149);

    tap(at);
    EXPECT_EQ(cell(0)->getStickColor(2), 2);
    EXPECT_EQ(scene->getMovesLeft(), 148);
}

TEST_F(DraggingTest, ATouchReleasedOffTheCellDoesNotTurnIt) {
    putSticks(0, R"([{"a":0,"c":2}])");
    touchDown(worldOf(cell(0)));
    // The release lands 200 units to the side, so the touch is no tap and costs no move.
    touchUp(worldOf(cell(0)) + engine::Vec2(200, 0));
    EXPECT_EQ(cell(0)->getStickColor(0), 2);
    EXPECT_EQ(scene->getMovesLeft(), 150);
}

class EndlessPlacementTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        startGame(kGameModeEndless);
        // The level badge belongs to the HUD; stand-ins when it is not there.
        ring = dynamic_cast<engine::ProgressTimer*>(scene->getLayer()->findChildByNameRecursive("progress"));
        if (!ring) {
            ring = engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName("level_outline2.png"));
            ring->setName("progress");
            scene->getLayer()->addChild(ring);
        }
        levelNum = dynamic_cast<engine::Label*>(scene->getLayer()->findChildByNameRecursive("level_num"));
        if (!levelNum) {
            levelNum = engine::Label::createWithTTF("1", "fonts/NunitoSans-Bold.ttf", 32);
            levelNum->setName("level_num");
            scene->getLayer()->addChild(levelNum);
        }
    }
    engine::ProgressTimer* ring = nullptr;
    engine::Label* levelNum = nullptr;
};

TEST_F(EndlessPlacementTest, EveryPlacementGivesOneXPAndMovesTheLevelRing) {
    // Level 1 holds 27 points. One placement makes 11, and 1100 / 27 = 40.7 is cut to a whole 40
    // for the ring.
    LevelManager::getInstance()->setLevelXP(10);
    dropOnCell(0, 0);
    EXPECT_EQ(LevelManager::getInstance()->getLevelXP(), 11);
    EXPECT_EQ(LevelManager::getInstance()->getCurGameXP(), 1);
    runSeconds(0.15);
    EXPECT_FLOAT_EQ(ring->getPercentage(), 40);  // 11 × 100 / 27

    tap(worldOf(cell(0)));
    EXPECT_EQ(LevelManager::getInstance()->getLevelXP(), 11) << "a tap turn gives no XP";
}

TEST_F(EndlessPlacementTest, ThePlacementBeyondTheLevelsSizeRaisesTheLevel) {
    // 27 points fill level 1 without raising it; the next one does, and the count restarts at 0,
    // not 1.
    LevelManager::getInstance()->setLevelXP(27);
    dropOnCell(0, 0);
    EXPECT_EQ(LevelManager::getInstance()->getLevel(), 2);
    EXPECT_EQ(LevelManager::getInstance()->getLevelXP(), 0) << "the crossing point is not carried over";
    EXPECT_EQ(levelNum->getString(), "2");
    EXPECT_FLOAT_EQ(ring->getPercentage(), 0);
}

TEST_F(EndlessPlacementTest, AFourDigitLevelIsShrunkToFitTheBadge) {
    LevelManager::getInstance()->setLevel(99999);
    // Fills the level exactly, so a single placement leads to 100000, a text of six digits.
    LevelManager::getInstance()->setLevelXP(LevelManager::getMaxLevelXP(99999));
    dropOnCell(0, 0);
    ASSERT_EQ(levelNum->getString(), "100000");
    // The content size leaves out the node's own scale, so the product is the width as drawn in
    // the badge.
    EXPECT_NEAR(levelNum->getContentSize().width * levelNum->getScaleX(), 78.5, 1e-3);
}

}  // namespace
