/*
 * Checks the pieces a player drags: how they are built, saved and restored, turned and sent home.
 * Tests build pieces from JSON records in which a is the slot, 0 to 3, and c the colour, then step
 * the scene frame by frame to watch the idle lock. A turn or a flight home clears that lock at
 * once and gives it back when the motion ends, so the frame counts here pin down the timing. Slots
 * change immediately, while the drawn rotation catches up over those frames.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "engine/Actions.h"
#include "game/board/Stick.h"
#include "game/board/SticksGroup.h"
#include "game/progress/LevelManager.h"

namespace {

class SticksGroupTest : public BoardFixture {
protected:
    // Adds the piece to the scene so that runFrames can advance its actions. A refused record list
    // comes back as null and is not added.
    SticksGroup* restored(const std::string& records, engine::Vec2 at = {290, 250}) {
        SticksGroup* piece = SticksGroup::restore(parse(records), at);
        if (piece) scene->addChild(piece);
        return piece;
    }

    // The opening bracket makes the length 1, so a comma goes in from the second record on. Slots
    // 0 and 2 give two records of colour 1; no slots give an empty array.
    static std::string recordsAt(const std::vector<int>& slots) {
        std::string out = "[";
        for (int a : slots) out += (out.size() > 1 ? "," : "") + std::string("{\"a\":") + std::to_string(a) + ",\"c\":1}";
        return out + "]";
    }

    // The dot is found as the first child that is not a Stick, which leaves null for a piece
    // without one.
    static engine::Node* dotOf(const SticksGroup* piece) {
        for (engine::Node* child : piece->getChildren())
            if (!dynamic_cast<Stick*>(child)) return child;
        return nullptr;
    }
};

TEST_F(SticksGroupTest, EveryKindOfPieceIsA200SquareCentredOnItsHome) {
    const engine::Vec2 home{290, 250};
    const engine::Color3B cream{240, 228, 202};
    struct Case {
        const char* kind;
        SticksGroup* piece;
        engine::Color3B dot;
    };
    // The dealt piece gets an empty first argument and must still hold sticks. Its dot is cream,
    // while the magic and restored pieces have white ones.
    const Case cases[] = {
        {"dealt", SticksGroup::create({}, home, kGameModeMoves), cream},
        {"magic", SticksGroup::createMagicStick(home), engine::Color3B::white()},
        {"restored", SticksGroup::restore(parse(R"([{"a":1,"c":2}])"), home), engine::Color3B::white()},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.piece, nullptr) << c.kind;
        EXPECT_EQ(c.piece->getContentSize(), engine::Size(200, 200)) << c.kind;
        EXPECT_EQ(c.piece->getAnchorPoint(), engine::Vec2(0.5f, 0.5f)) << c.kind;
        EXPECT_EQ(c.piece->getPosition(), home) << c.kind;
        EXPECT_EQ(c.piece->getStartPos(), home) << c.kind;
        EXPECT_TRUE(c.piece->isIdle());
        EXPECT_FALSE(c.piece->isLifted());
        engine::Node* dot = dotOf(c.piece);
        ASSERT_NE(dot, nullptr) << c.kind;
        EXPECT_EQ(dot->getLocalZOrder(), 1) << c.kind;
        EXPECT_EQ(dot->getColor(), c.dot) << c.kind;
        EXPECT_EQ(dot->getPosition(), engine::Vec2(100, 100)) << c.kind;
        EXPECT_FALSE(c.piece->getSticks().empty()) << c.kind;
        // The map key and the stick's own angle must agree. Sticks share the dot's centre point at
        // order 0, below the dot at order 1.
        for (const auto& [angle, stick] : c.piece->getSticks()) {
            EXPECT_EQ(stick->getParent(), c.piece);
            EXPECT_EQ(stick->getAngle(), angle);
            EXPECT_EQ(stick->getLocalZOrder(), 0);
            EXPECT_EQ(stick->getPosition(), engine::Vec2(100, 100));
        }
    }
}

TEST_F(SticksGroupTest, RestoreRebuildsTheSavedSticksAndRefusesAnEmptyPiece) {
    // Four records leave two sticks: the second record for slot 3 loses to the first, and slot 9
    // is out of range. With the dot that makes three children.
    SticksGroup* piece = restored(R"([{"a":3,"c":3},{"a":1,"c":100},{"a":3,"c":4},{"a":9,"c":1}])");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->getSticks().size(), 2u);
    EXPECT_EQ(piece->getStick(3)->getStickColor(), 3) << "the first record of a slot wins";
    EXPECT_EQ(piece->getStick(1)->getStickColor(), 100);
    EXPECT_EQ(piece->getChildrenCount(), 3u);

    // None of these yields a usable stick, whether from an empty list, a bad slot, a refused
    // colour or the wrong JSON type. A refusal logs exactly one line, hence the clearing before
    // each case.
    const char* unusable[] = {"[]", R"([{"a":5}])", R"([{"a":0,"c":8},"x"])", R"({"a":0,"c":1})", "3"};
    for (const char* json : unusable) {
        headless().clearLogLines();
        EXPECT_EQ(SticksGroup::restore(parse(json), {0, 0}), nullptr) << json;
        EXPECT_EQ(logLines().size(), 1u) << json;
    }
}

TEST_F(SticksGroupTest, FilledAnglesFlagTheSlotsHoldingSticks) {
    EXPECT_EQ(restored(recordsAt({0, 2}))->getFilledAngles(), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(restored(recordsAt({3}))->getFilledAngles(), (std::vector<int>{0, 0, 0, 1}));
    SticksGroup* piece = restored(recordsAt({1}));
    EXPECT_NE(piece->getStick(1), nullptr);
    EXPECT_EQ(piece->getStick(0), nullptr);
    // Slot 4 lies past the last one and is answered with null, just as an empty slot is.
    EXPECT_EQ(piece->getStick(4), nullptr);
}

TEST_F(SticksGroupTest, RotateWhileMoveTurnsTheShortWayAndUnlocksWhenDone) {
    struct Case {
        std::vector<int> slots;
        int steps;
        int offset;  // slot change per stick
        float degrees;
        int idleFrames;
    };
    const Case cases[] = {
        {{0, 2}, 3, 3, -45.0f, 6},  // one step back instead of three forward
        {{3}, 2, 2, 90.0f, 12},
        {{0, 1, 2}, 1, 1, 45.0f, 6},
        {{1, 3}, 0, 0, 0.0f, 1},  // nothing turns; idle again on the next frame
    };
    for (const Case& c : cases) {
        SticksGroup* piece = restored(recordsAt(c.slots));
        // A copy, because the turn files the sticks under new slots and the old ones are needed
        // for the checks below.
        const std::map<int, Stick*> before = piece->getSticks();

        piece->rotateWhileMove(c.steps);
        EXPECT_FALSE(piece->isIdle()) << c.steps;
        for (const auto& [slot, stick] : before) {
            // Slots wrap at four: with offset 3, the stick in slot 2 goes to 5 % 4 = 1.
            const int next = (slot + c.offset) % 4;
            EXPECT_EQ(stick->getAngle(), next) << c.steps;
            EXPECT_EQ(piece->getStick(next), stick) << c.steps;
        }
        EXPECT_EQ(piece->getSticks().size(), before.size());

        if (c.idleFrames > 1) {
            // Stops one frame short of the end, so that an early unlock fails as well as a late
            // one. A step of 45 degrees takes 6 frames.
            runFrames(c.idleFrames - 1);
            EXPECT_FALSE(piece->isIdle()) << c.steps;
        }
        runFrames(1);
        EXPECT_TRUE(piece->isIdle()) << c.steps;
        // Rotation is measured from the old slot and is not wrapped: slot 3 turned by two steps
        // ends at 135 + 90 = 225 degrees, although its new slot is 1.
        for (const auto& [slot, stick] : before)
            EXPECT_NEAR(stick->getRotation(), slot * 45.0f + c.degrees, 1e-3) << c.steps << " slot " << slot;
    }
}

TEST_F(SticksGroupTest, RotateWhileMoveRefusesAStepCountTheFittingTestNeverGives) {
    SticksGroup* piece = restored(recordsAt({0}));
    // Steps run from 0 to 3. Outside that range the piece must neither lock nor move a stick.
    for (int steps : {-1, 4}) {
        piece->rotateWhileMove(steps);
        EXPECT_TRUE(piece->isIdle());
        EXPECT_EQ(piece->getStick(0)->getAngle(), 0);
    }
}

TEST_F(SticksGroupTest, ASecondTurnKeepsThePieceBusyUntilItEnds) {
    SticksGroup* piece = restored(recordsAt({0}));
    piece->rotateWhileMove(1);
    runFrames(3);
    // The first turn would end at frame 6. This one starts at frame 3 and lasts 12, so the piece
    // is still busy at frame 12 and free at frame 15, with the stick in slot 0 + 1 + 2 = 3.
    piece->rotateWhileMove(2);
    runFrames(9);
    EXPECT_FALSE(piece->isIdle()) << "the first turn's timer must not unlock the second";
    runFrames(3);
    EXPECT_TRUE(piece->isIdle());
    EXPECT_EQ(piece->getStick(3)->getAngle(), 3);
}

TEST_F(SticksGroupTest, MoveToStartPosFliesHomeAndDropsBackToTheOptionRow) {
    SticksGroup* piece = restored(recordsAt({2}), {290, 250});
    piece->setLocalZOrder(2);
    // A long move still under way when the piece is sent home. Left running, it would carry the
    // piece off again during the 60 frames at the end.
    piece->runAction(engine::MoveBy::create(1.0f, {0, 300}));
    runFrames(10);
    piece->setPosition({480, 700});

    piece->moveToStartPos();
    EXPECT_FALSE(piece->isIdle());
    // The flight takes 6 frames. After 5 the piece is still on its way and keeps the raised order
    // 2, which falls to 1 on arrival.
    runFrames(5);
    EXPECT_NE(piece->getPosition(), engine::Vec2(290, 250));
    EXPECT_EQ(piece->getLocalZOrder(), 2);
    runFrames(1);
    EXPECT_NEAR(piece->getPositionX(), 290, 1e-3);
    EXPECT_NEAR(piece->getPositionY(), 250, 1e-3);
    EXPECT_TRUE(piece->isIdle());
    EXPECT_EQ(piece->getLocalZOrder(), 1);

    runFrames(60);
    EXPECT_NEAR(piece->getPositionY(), 250, 1e-3) << "the earlier move was stopped";
}

TEST_F(SticksGroupTest, ContainsMagicStickOnlyForALoneMagicStick) {
    struct Case {
        const char* json;
        bool magic;
    };
    // Colour 100 marks a magic stick, and it counts only when it is the piece's single stick, so
    // two magic sticks together do not.
    const Case cases[] = {
        {R"([{"a":2,"c":100}])", true},
        {R"([{"a":2,"c":3}])", false},
        {R"([{"a":0,"c":100},{"a":1,"c":100}])", false},
        {R"([{"a":0,"c":100},{"a":1,"c":2}])", false},
    };
    for (const Case& c : cases) EXPECT_EQ(restored(c.json)->containsMagicStick(), c.magic) << c.json;
    EXPECT_TRUE(SticksGroup::createMagicStick({0, 0})->containsMagicStick());
}

TEST_F(SticksGroupTest, MagicPieceLandsInAnyOfTheFourSlots) {
    std::set<int> slots;
    // With even, independent draws, the chance that 64 of them miss some slot is about 4 *
    // 0.75^64, or 4 in 100 million.
    for (int i = 0; i < 64; ++i) {
        SticksGroup* piece = SticksGroup::createMagicStick({0, 0});
        ASSERT_EQ(piece->getSticks().size(), 1u);
        slots.insert(piece->getSticks().begin()->first);
        EXPECT_EQ(piece->getSticks().begin()->second->getStickColor(), 100);
    }
    EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3}));
}

}  // namespace
