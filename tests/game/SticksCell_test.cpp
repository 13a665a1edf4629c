/*
 * Drives one board cell through restoring, adding, removing and turning sticks, and through arming
 * it for the grenade. The cell keeps its sticks in a map keyed by slot angle, and each stick's own
 * angle must agree with its key. Slots, dot and lock change at once, while turns, fades and
 * wobbles follow over later frames, so the tests check state straight after a call and the picture
 * after running frames. One slot step is 45 degrees, and six frames make a tenth of a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "BoardFixture.h"
#include "engine/Sprite.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"

namespace {

constexpr unsigned kBoardCellColor = 0xB1A791;  // 177, 167, 145

class SticksCellTest : public BoardFixture {
protected:
    // The cell joins the scene before its sticks are restored, so that running frames also
    // advances its actions. The default records give an empty cell.
    SticksCell* makeCell(const std::string& records = "[]") {
        SticksCell* cell = SticksCell::create(kBoardCellColor);
        EXPECT_NE(cell, nullptr);
        cell->setPosition({400, 600});
        scene->addChild(cell);
        cell->restoreSticks(parse(records));
        return cell;
    }

    // Also checks on every use that the map key equals the stick's own angle, so a test that only
    // compares colours still notices when the two drift apart.
    static std::map<int, int> colorsBySlot(const SticksCell* cell) {
        std::map<int, int> out;
        for (const auto& [angle, stick] : cell->getSticks()) {
            EXPECT_EQ(stick->getAngle(), angle) << "key and stick disagree";
            out[angle] = stick->getStickColor();
        }
        return out;
    }

    // Needs the child named "dot" to exist, as the result of the lookup is used without a check.
    static bool dotVisible(const SticksCell* cell) { return cell->getChildByName("dot")->isVisible(); }
};

TEST_F(SticksCellTest, StartsAsATintedPlateWithAHiddenDot) {
    SticksCell* cell = makeCell();
    EXPECT_EQ(cell->getContentSize(), engine::Size(160, 160));
    EXPECT_EQ(cell->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(cell->isIdle());
    EXPECT_FALSE(cell->isGrenadeArmed());

    engine::Node* dot = cell->getChildByName("dot");
    ASSERT_NE(dot, nullptr);
    EXPECT_FALSE(dot->isVisible());
    EXPECT_EQ(dot->getLocalZOrder(), 1);
    EXPECT_EQ(dot->getColor(), engine::Color3B(240, 228, 202));
    EXPECT_EQ(dot->getPosition(), engine::Vec2(80, 80));

    ASSERT_EQ(cell->getChildrenCount(), 2u);
    engine::Node* plate = cell->getChildren().front();
    EXPECT_EQ(plate->getLocalZOrder(), 0);
    EXPECT_EQ(plate->getColor(), engine::Color3B(177, 167, 145));
    EXPECT_EQ(plate->getOpacity(), 150);
    EXPECT_EQ(plate->getPosition(), engine::Vec2(80, 80));

    // A colour with all 32 bits set must still give a plain white plate; the bits above the three
    // colour bytes do not disturb the tint.
    SticksCell* plain = SticksCell::create(0xFFFFFFFFu);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getChildren().front()->getColor(), engine::Color3B::white());
}

// Restoring puts sticks straight into their final place. An action or a sound here would make
// loading a board look like a move by the player.
TEST_F(SticksCellTest, RestoredSticksSitStillAndTheDotShowsOnlyWhenSomeCame) {
    SticksCell* empty = makeCell("[]");
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(dotVisible(empty));

    SticksCell* cell = makeCell(R"([{"a":2,"c":2},{"a":1,"c":0},{"a":0,"c":1}])");
    EXPECT_EQ(colorsBySlot(cell), (std::map<int, int>{{0, 1}, {1, 0}, {2, 2}}));
    EXPECT_TRUE(dotVisible(cell));
    for (const auto& [angle, stick] : cell->getSticks()) {
        EXPECT_EQ(stick->getParent(), cell);
        EXPECT_EQ(stick->getPosition(), engine::Vec2(80, 80));
        EXPECT_FLOAT_EQ(stick->getRotation(), angle * 45.0f);
        EXPECT_EQ(stick->getNumberOfRunningActions(), 0u);
    }
    EXPECT_EQ(cell->getNumberOfRunningActions(), 0u) << "no jelly on restore";
    EXPECT_TRUE(engine::AudioEngine::getPlayedFiles().empty());
}

TEST_F(SticksCellTest, RestoreSkipsRecordsNoSaveShouldHold) {
    struct Case {
        const char* json;
        std::map<int, int> expected;
    };
    // Missing members read as 0, but a member of the wrong type drops the whole record. 4294967298
    // is 2^32 + 2 and would pass as colour 2 if cut to 32 bits.
    const Case cases[] = {
        {R"([{"c":2}])", {{0, 2}}},
        {R"([{"a":3}])", {{3, 0}}},
        {R"([{}])", {{0, 0}}},
        {R"([{"a":0,"c":100}])", {{0, 100}}},
        {R"([{"a":4,"c":1}])", {}},
        {R"([{"a":-1,"c":1}])", {}},
        {R"([{"a":0,"c":7}])", {}},
        {R"([{"a":0,"c":-1}])", {}},
        {R"([{"a":0,"c":99}])", {}},
        {R"([{"a":"1","c":2}])", {}},
        {R"([{"a":1.5,"c":2}])", {}},
        {R"([{"a":1,"c":null}])", {}},
        {R"([{"a":1,"c":4294967298}])", {}},
        {R"([1,"x",null,[],true,{"a":2,"c":3}])", {{2, 3}}},
        {R"([{"a":0,"c":1},{"a":0,"c":2}])", {{0, 1}}},
        {R"({"a":0,"c":1})", {}},
        {R"("cells")", {}},
    };
    for (const Case& c : cases) {
        SticksCell* cell = makeCell(c.json);
        EXPECT_EQ(colorsBySlot(cell), c.expected) << c.json;
        // The 2 stands for plate and dot. For the doubled slot the count must be 3: a second stick
        // added as a child but refused by the map would stay on screen with nothing to remove it.
        EXPECT_EQ(cell->getChildrenCount(), 2 + c.expected.size()) << c.json << ": no stick outside the map";
        EXPECT_EQ(dotVisible(cell), !c.expected.empty()) << c.json;
    }
}

TEST_F(SticksCellTest, QueriesReadSlotsInAngleOrder) {
    SticksCell* cell = makeCell(R"([{"a":3,"c":100},{"a":1,"c":5}])");
    // -1 stands for an empty slot and, further down, for an angle that names no slot.
    const int expectedColors[] = {-1, 5, -1, 100};
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(cell->getStickColor(a), expectedColors[a]) << a;
        EXPECT_EQ(cell->getStick(a) != nullptr, expectedColors[a] != -1) << a;
    }
    EXPECT_EQ(cell->getStickColor(7), -1);
    EXPECT_EQ(cell->getStick(-1), nullptr);
    EXPECT_EQ(cell->getStickColors(), (std::vector<int>{5, 100}));
    // One flag per slot, 1 for free, and not a list of angles: with slots 1 and 3 taken it reads
    // 1, 0, 1, 0. getStickColors by contrast leaves empty slots out, so its positions are not
    // angles.
    EXPECT_EQ(cell->getUnfilledAngles(), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_FALSE(cell->isEmpty());

    SticksCell* empty = makeCell();
    EXPECT_TRUE(empty->getStickColors().empty());
    EXPECT_EQ(empty->getUnfilledAngles(), (std::vector<int>{1, 1, 1, 1}));
}

// A stick looks the same after half a turn, so the way to the slot is reduced by 180 degrees until
// it lies above -90 and at most +90. From 0 to slot 3 is +135, which becomes -45. The speed is 450
// degrees a second, so 35 degrees take 0.078 s and end in the fifth frame.
TEST_F(SticksCellTest, AddedStickTurnsTheShortWayToItsSlot) {
    struct Case {
        float shown;
        int slot;
        float finalRotation;
        int frames;  // until the turn is over
    };
    const Case cases[] = {
        {180, 0, 180, 0},   // half a turn looks the same: no turn at all
        {0, 2, 90, 12},     // +90 over 0.2 s
        {180, 2, 270, 12},  // −90 becomes +90: quarter turns go clockwise
        {0, 0, 0, 0},       // already there
        {0, 1, 45, 6},      // +45 over 0.1 s
        {0, 3, -45, 6},     // +135 is −45 the short way
        {135, 0, 180, 6},   // −135 is +45
        {225, 1, 225, 0},   // −180 is nothing
        {10, 1, 45, 5},     // 35° over 0.078 s
    };
    for (const Case& c : cases) {
        SticksCell* cell = makeCell();
        Stick* stick = Stick::create(3, c.slot);
        stick->setRotation(c.shown);
        cell->addStick(stick);
        EXPECT_EQ(cell->getStick(c.slot), stick);
        // One frame before the end the stick must still be clearly off its goal, which pins the
        // duration from below; the next frame must bring it there. Cases that need no turn get a
        // single frame to show that they stay put.
        if (c.frames > 1) {
            runFrames(c.frames - 1);
            EXPECT_GT(std::fabs(stick->getRotation() - c.finalRotation), 0.5f) << c.shown << "→" << c.slot << " ended early";
            runFrames(1);
        } else {
            runFrames(1);
        }
        EXPECT_NEAR(stick->getRotation(), c.finalRotation, 1e-3) << c.shown << "→" << c.slot;
        // Extra frames show that no leftover action carries the stick past its goal.
        runFrames(10);
        EXPECT_NEAR(stick->getRotation(), c.finalRotation, 1e-3) << c.shown << "→" << c.slot << " kept turning";
    }
}

TEST_F(SticksCellTest, AddStickTakesTheStickOutOfItsPieceAndFinishesACutTurn) {
    auto* piece = SticksGroup::restore(parse(R"([{"a":0,"c":2}])"), {300, 200});
    ASSERT_NE(piece, nullptr);
    scene->addChild(piece);
    Stick* stick = piece->getStick(0);
    // The piece moves its stick to slot 1 at once but shows the turn over time. Two frames in, the
    // rotation is still short of 45 degrees, so the cell takes over a stick whose picture lags
    // behind its slot.
    piece->rotateWhileMove(1);
    runFrames(2);
    ASSERT_LT(stick->getRotation(), 45.0f);

    SticksCell* cell = makeCell();
    const size_t before = cell->getChildrenCount();
    cell->addStick(stick);
    EXPECT_EQ(stick->getParent(), cell);
    EXPECT_EQ(cell->getChildrenCount(), before + 1);
    EXPECT_EQ(stick->getPosition(), engine::Vec2(80, 80));
    EXPECT_EQ(cell->getStick(1), stick);
    EXPECT_TRUE(dotVisible(cell));

    // The cell has to finish the turn itself, from wherever the rotation stood when the stick
    // changed parents.
    runFrames(12);
    EXPECT_NEAR(stick->getRotation(), 45.0f, 1e-3);
}

TEST_F(SticksCellTest, RemovingTheLastStickHidesTheDotWhileTheStickFades) {
    SticksCell* cell = makeCell(R"([{"a":0,"c":1},{"a":2,"c":3}])");
    // References keep both sticks alive after the cell drops them, so their opacity and parent can
    // still be read.
    engine::RefPtr<Stick> first(cell->getStick(0));
    engine::RefPtr<Stick> last(cell->getStick(2));

    cell->removeStick(0);
    EXPECT_EQ(cell->getStick(0), nullptr);
    EXPECT_TRUE(dotVisible(cell));

    cell->removeStick(2);
    EXPECT_TRUE(cell->isEmpty());
    EXPECT_FALSE(dotVisible(cell)) << "hidden at once";
    // The slot is free at once, but the node remains a child until its fade ends after six frames.
    // Counting children is therefore no way to tell whether a cell is empty.
    EXPECT_EQ(last->getParent(), cell) << "still fading";

    runFrames(3);
    EXPECT_GT(last->getOpacity(), 0);
    EXPECT_LT(last->getOpacity(), 255);
    runFrames(3);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(last->getParent(), nullptr);
    EXPECT_EQ(cell->getChildrenCount(), 2u);
}

TEST_F(SticksCellTest, RemovingFromAnEmptySlotChangesNothing) {
    SticksCell* cell = makeCell(R"([{"a":1,"c":1}])");
    headless().clearLogLines();
    cell->removeStick(0);
    EXPECT_EQ(colorsBySlot(cell), (std::map<int, int>{{1, 1}}));
    EXPECT_TRUE(dotVisible(cell));
    // The refusal is reported in one log line, and neither the sticks nor the dot change.
    EXPECT_EQ(logLines().size(), 1u);
}

// Slot 0 goes to 1 and slot 3 wraps to 0. The stick from 3 lands on a key that was in use, so
// moving entries one by one within the same map could overwrite a stick; the size check would show
// the loss.
TEST_F(SticksCellTest, RotateReKeysEverySlotOneStepClockwise) {
    SticksCell* cell = makeCell(R"([{"a":0,"c":1},{"a":3,"c":2}])");
    Stick* wasAt0 = cell->getStick(0);
    Stick* wasAt3 = cell->getStick(3);

    cell->rotate();
    EXPECT_EQ(cell->getStick(1), wasAt0);
    EXPECT_EQ(cell->getStick(0), wasAt3);
    EXPECT_EQ(cell->getSticks().size(), 2u);
    EXPECT_EQ(wasAt3->getAngle(), 0);
    EXPECT_EQ(wasAt0->getAngle(), 1);
    EXPECT_EQ(cell->getStickColors(), (std::vector<int>{2, 1}));

    runFrames(6);
    // Shown rotation accumulates; only the slot is authoritative.
    EXPECT_NEAR(wasAt0->getRotation(), 45.0f, 1e-3);
    // 135 + 45 is 180, although slot 0 itself means 0 degrees. Both look alike, and wrapping the
    // value to 0 would make the stick spin backwards.
    EXPECT_NEAR(wasAt3->getRotation(), 180.0f, 1e-3);
    EXPECT_EQ(timesPlayed("soundFiles/stick_place.mp3"), 1);
}

// Five frames in, the cell is still busy; the sixth completes the tenth and frees it.
TEST_F(SticksCellTest, RotateLocksTheCellForATenthOfASecond) {
    SticksCell* cell = makeCell(R"([{"a":1,"c":1}])");
    cell->rotate();
    EXPECT_FALSE(cell->isIdle());
    runFrames(5);
    EXPECT_FALSE(cell->isIdle());
    runFrames(1);
    EXPECT_TRUE(cell->isIdle());
}

TEST_F(SticksCellTest, ATurnStartedDuringAnotherKeepsTheCellLockedForItsFullTenth) {
    SticksCell* cell = makeCell(R"([{"a":1,"c":1}])");
    cell->rotate();
    runFrames(3);
    cell->rotate();
    // The second turn starts at frame 3, so its lock ends at frame 9. This is frame 8, past frame
    // 6 where the first turn's timer would have run out.
    runFrames(5);
    EXPECT_FALSE(cell->isIdle()) << "the first turn's timer must not unlock the second";
    runFrames(1);
    EXPECT_TRUE(cell->isIdle());
    // Two turns take the stick from slot 1 to 3, so the second call was carried out and not
    // dropped because the cell was locked.
    EXPECT_EQ(cell->getStick(3)->getAngle(), 3);
}

TEST_F(SticksCellTest, RotatingAnEmptyCellStillWobblesAndSounds) {
    SticksCell* cell = makeCell();
    cell->rotate();
    EXPECT_TRUE(cell->isEmpty());
    // One frame past the lock: the cell is idle again while the wobble still runs, so idle does
    // not mean that all its animations are over.
    runFrames(7);
    EXPECT_NE(cell->getScaleX(), 1.0f) << "jelly running";
    EXPECT_EQ(timesPlayed("soundFiles/stick_place.mp3"), 1);
    EXPECT_TRUE(cell->isIdle());
}

TEST_F(SticksCellTest, RotateJellyRestsSmallerOnSquatScreens) {
    struct Case {
        engine::Size frame;
        float scale;
    };
    const Case cases[] = {{{720, 1280}, 1.0f}, {{768, 1024}, 0.9f}};
    for (const Case& c : cases) {
        // The frame size is set before the cell is made, so the cell is built and turned under the
        // screen being tested. A second is long enough for the wobble to reach its resting scale.
        setFrameSize(c.frame);
        SticksCell* cell = makeCell();
        cell->rotate();
        runSeconds(1.0);
        EXPECT_FLOAT_EQ(cell->getScaleX(), c.scale) << c.frame.width << "x" << c.frame.height;
        EXPECT_FLOAT_EQ(cell->getScaleY(), c.scale);
    }
}

TEST_F(SticksCellTest, ArmedCellTremblesAroundItsSlotsAndSettlesWhenDisarmed) {
    SticksCell* cell = makeCell(R"([{"a":1,"c":1},{"a":2,"c":4}])");
    cell->setGrenadeEnabled(true);
    EXPECT_TRUE(cell->isGrenadeArmed());

    // A single sample may happen to be exactly zero, so movement has to show up at least once over
    // all ten samples. The offset stays from -2 up to but not including 2 degrees around the
    // slot's own rotation, which means the shake does not add up.
    bool moved = false;
    for (int tick = 0; tick < 10; ++tick) {
        runFrames(6);
        for (const auto& [angle, stick] : cell->getSticks()) {
            const float offset = stick->getRotation() - angle * 45.0f;
            EXPECT_GE(offset, -2.0f);
            EXPECT_LT(offset, 2.0f);
            moved |= offset != 0.0f;
        }
    }
    EXPECT_TRUE(moved);

    cell->setGrenadeEnabled(false);
    EXPECT_FALSE(cell->isGrenadeArmed());
    // Disarming must bring the sticks back to their exact slot rotation, not leave them at the
    // last offset.
    runFrames(12);
    for (const auto& [angle, stick] : cell->getSticks()) EXPECT_FLOAT_EQ(stick->getRotation(), angle * 45.0f);
}

TEST_F(SticksCellTest, GrenadeIgnoresAnEmptyCell) {
    SticksCell* cell = makeCell();
    cell->setGrenadeEnabled(true);
    EXPECT_FALSE(cell->isGrenadeArmed());

    // Had the shake been scheduled, this stick would start to tremble.
    Stick* stick = Stick::create(2, 2);
    // Created for slot 2, the stick already shows 90 degrees, so adding it starts no turn and any
    // change in rotation could come only from a shake.
    cell->addStick(stick);
    runFrames(30);
    EXPECT_FLOAT_EQ(stick->getRotation(), 90.0f);
}

// Arming is refused on an empty cell, but disarming must work on one: the last stick can go while
// the cell is armed. If it were ignored there, the cell would stay armed and the next stick put in
// would tremble.
TEST_F(SticksCellTest, DisarmingACellEmptiedWhileArmedStopsIt) {
    SticksCell* cell = makeCell(R"([{"a":0,"c":1}])");
    cell->setGrenadeEnabled(true);
    cell->removeStick(0);
    cell->setGrenadeEnabled(false);
    EXPECT_FALSE(cell->isGrenadeArmed()) << "a later tap must turn the cell, not blow it up again";

    Stick* stick = Stick::create(2, 3);
    cell->addStick(stick);
    runFrames(30);
    EXPECT_FLOAT_EQ(stick->getRotation(), 135.0f);
}

}  // namespace
