// The endless game saved by the play scene and restored by the next one: what is written, when,
// and what a stored text that is broken or hostile gives.
#include <gtest/gtest.h>

#include <functional>

#include "game/progress/GameManager.h"
#include "game/progress/SavedGame.h"
#include "scenario/PlayFixture.h"

namespace {

/// A stick as the records name it: (angle, colour).
struct SavedStick {
    int angle = 0;
    int color = 0;
    // Vector equality is order-sensitive, so two lists of the same sticks in another order differ.
    // The helpers that walk a cell or a piece list sticks by rising angle, and expected lists must
    // do the same.
    bool operator==(const SavedStick&) const = default;
};
using SavedSticks = std::vector<SavedStick>;

// Reads sticks out of the model side, such as a SavedGame's cells and options, while sticksOf
// reads the live nodes on the board. Both give the same record type, so either can be held against
// a literal list.
SavedSticks recordsOf(const board::StickSlots& slots) {
    SavedSticks sticks;
    for (const board::Stick& s : slots.sticks()) sticks.push_back({s.slot, s.color});
    return sticks;
}

class SavedGameSceneTest : public PlayFixture {
protected:
    std::string stored() const { return LevelManager::getInstance()->getProgress(); }
    // Puts the text in place as it is, with no check that it can be read. A text has to be stored
    // before startGame, because the endless scene restores while it starts.
    void store(const std::string& text) { LevelManager::getInstance()->setProgress(text); }
    // Running an empty scene makes the play scene exit, and that exit is what saves an endless
    // game. It therefore replaces whatever text a test stored before.
    void leave() { runScene(engine::Scene::create()); }

    // Asks for each of the four angles 0 to 3 in turn. A null stick means a free slot and is left
    // out, so an empty cell gives an empty list.
    SavedSticks sticksOf(int k) const {
        SavedSticks sticks;
        for (int a = 0; a < 4; ++a)
            if (const Stick* s = cell(k)->getStick(a)) sticks.push_back({a, s->getStickColor()});
        return sticks;
    }
};

TEST_F(SavedGameSceneTest, LeavingAnEndlessGameWritesTheBoardAndTheNextGameRestoresIt) {
    startGame(kGameModeEndless);
    // The sticks go in as angle 3, then 0, yet the text expected below has 0 before 3: records are
    // written by angle, not by order of arrival.
    putSticks(0, R"([{"a":3,"c":2},{"a":0,"c":5}])");
    putSticks(4, R"([{"a":1,"c":100}])");
    putSticks(8, R"([{"a":0,"c":0},{"a":1,"c":1},{"a":2,"c":6},{"a":3,"c":4}])");
    offer(0, R"([{"a":2,"c":1},{"a":0,"c":3}])");
    offer(1, R"([{"a":1,"c":100}])");
    leave();
    // Compared byte for byte. All nine cells are written in index order, the empty ones as [],
    // since a record's place in the list is the only thing that says which cell it belongs to.
    EXPECT_EQ(stored(), R"({"cells":[[{"a":0,"c":5},{"a":3,"c":2}],[],[],[],[{"a":1,"c":100}],[],[],[],)"
                        R"([{"a":0,"c":0},{"a":1,"c":1},{"a":2,"c":6},{"a":3,"c":4}]],)"
                        R"("options":[[{"a":0,"c":3},{"a":2,"c":1}],[{"a":1,"c":100}]]})");

    // Kept as a copy because the second game is measured against it twice: once by what its scene
    // would save, once by what is still in the store.
    const std::string first = stored();
    startGame(kGameModeEndless);
    // Building a save from the restored scene and getting the same text back covers the nine cells
    // and both pieces in one step.
    EXPECT_EQ(writeSavedGame(scene->buildSavedGame()), first);
    EXPECT_EQ(cell(4)->getStick(1)->getStickColor(), Stick::kMagicColor);
    // The dot is part of how a cell looks, not of the record, so restoring has to bring the look
    // up to date as well as the sticks.
    EXPECT_TRUE(cell(0)->getChildByName(SticksCell::kDotName)->isVisible());
    for (int slot = 0; slot < 2; ++slot) {
        ASSERT_NE(piece(slot), nullptr);
        EXPECT_EQ(piece(slot)->getPosition(), scene->getOptionSlotPosition(slot));
        // Z-order is how these tests tell where a piece came from: 0 for a restored one, 1 for one
        // that was dealt.
        EXPECT_EQ(piece(slot)->getLocalZOrder(), 0) << "restored pieces sit at z-order 0";
        EXPECT_TRUE(scene->isOptionSlotFilled(slot));
    }
    EXPECT_EQ(stored(), first) << "restoring does not change the stored text";

    // The restored pieces play like any other.
    dropOnCell(1, 2);
    // Piece 1 was the single stick of colour 100 at angle 1, and cell 2 was saved empty, so the
    // stick must now be in that cell at that angle.
    EXPECT_EQ(cell(2)->getStickColor(1), Stick::kMagicColor);
}

// The options list carries no slot numbers. Pieces are written one after the other and restored
// from slot 0 upwards, so a lone piece moves to slot 0 wherever it was before.
TEST_F(SavedGameSceneTest, APieceSavedAloneComesBackInSlotZero) {
    store(R"({"cells":[[],[],[],[],[],[],[],[],[]],"options":[[{"a":3,"c":2}]]})");
    startGame(kGameModeEndless);
    ASSERT_NE(piece(0), nullptr);
    EXPECT_EQ(piece(0)->getSticks().size(), 1u);
    EXPECT_EQ(piece(0)->getStick(3)->getStickColor(), 2);
    ASSERT_NE(piece(1), nullptr) << "the other slot is dealt afresh";
    EXPECT_EQ(piece(1)->getLocalZOrder(), 1);

    // Saved with its slot 0 empty, the board keeps just the piece of slot 1, which returns in slot 0.
    scene->restoreOption(0, std::nullopt);
    SticksGroup* second = piece(1);
    // With slot 0 emptied, the piece of slot 1 is the first and only entry of the list. at(0)
    // throws if building the save dropped it, instead of reading past the end.
    const SavedSticks secondSticks = recordsOf(scene->buildSavedGame().options.at(0));
    // Building a save only reads the scene: the piece in slot 1 must still be the very same node
    // afterwards.
    ASSERT_EQ(second, piece(1));
    leave();
    startGame(kGameModeEndless);
    SavedSticks back;
    for (int a = 0; a < 4; ++a)
        if (const Stick* s = piece(0)->getStick(a)) back.push_back({a, s->getStickColor()});
    EXPECT_EQ(back, secondSticks);
}

TEST_F(SavedGameSceneTest, UnreadableTextsStartAFreshBoardAndStayStored) {
    // An empty object, plain text, JSON of the wrong shape and a record cut off in the middle.
    // Each must give an empty board with two dealt pieces.
    for (const char* text : {"{}", "not json at all", "[1,2,3]", R"({"cells":[[{"a":1,"c":)"}) {
        SCOPED_TRACE(text);
        store(text);
        startGame(kGameModeEndless);
        for (int k = 0; k < 9; ++k) EXPECT_TRUE(cell(k)->isEmpty()) << k;
        EXPECT_NE(piece(0), nullptr);
        EXPECT_NE(piece(1), nullptr);
        // Starting does not overwrite a text it could not read. The leave() that follows does save
        // the fresh board, which is why each round stores its own text first.
        EXPECT_EQ(stored(), text);
        leave();
    }
}

TEST_F(SavedGameSceneTest, HostileRecordsAreSkippedAndTheRestRestores) {
    struct Case {
        const char* what;
        const char* entry;     // used for cell 0 and for the first piece
        SavedSticks expected;  // what cell 0 holds afterwards
        // False when no stick of the entry is usable. The slot then gets a dealt piece, while cell
        // 0 merely stays empty.
        bool pieceRestored;
    };
    // Each record is judged by itself. For "angle 4" the first record lies outside 0 to 3 and is
    // dropped, and {1, 2} stays. With a slot given twice the first record wins, so colour 3 is
    // kept and 2 ignored. A missing member reads as 0: {} becomes angle 0, colour 0, while
    // {"c":-5} gets angle 0 but fails on its colour.
    const Case cases[] = {
        {"angle 4", R"([{"a":4,"c":1},{"a":1,"c":2}])", {{1, 2}}, true},
        {"colour 7", R"([{"a":0,"c":7},{"a":2,"c":100}])", {{2, 100}}, true},
        {"colour as text", R"([{"a":0,"c":"3"},{"a":3,"c":3}])", {{3, 3}}, true},
        {"a slot twice", R"([{"a":1,"c":3},{"a":1,"c":2}])", {{1, 3}}, true},
        {"not an object", R"([7,[{"a":1,"c":1}],{"a":2,"c":0}])", {{2, 0}}, true},
        {"not an array", R"({"a":1,"c":1})", {}, false},
        {"nothing usable", R"([{"a":9},{"c":-5}])", {}, false},
        {"missing members", R"([{}])", {{0, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same entry serves as cell 0 and as the only piece, and cell 1 gets a good record.
        // The cells list has just two entries here, and a list that short is still accepted.
        store(std::string(R"({"cells":[)") + c.entry + R"(,[{"a":2,"c":6}]],"options":[)" + c.entry + "]}");
        startGame(kGameModeEndless);
        EXPECT_EQ(sticksOf(0), c.expected);
        // The bad entry in front must neither spoil its neighbour nor shift it to another cell.
        EXPECT_EQ(sticksOf(1), (SavedSticks{{2, 6}}));
        for (int k = 0; k < 9; ++k) {
            // The map key and the stick's own angle have to agree, or a stick would be drawn at
            // one place and looked up at another.
            for (const auto& [angle, stick] : cell(k)->getSticks()) {
                EXPECT_EQ(stick->getAngle(), angle);
                EXPECT_TRUE(Stick::isValidColor(stick->getStickColor()));
            }
        }
        ASSERT_NE(piece(0), nullptr) << "a slot without a usable piece is dealt afresh";
        if (c.pieceRestored) {
            SavedSticks restored;
            for (int a = 0; a < 4; ++a)
                if (const Stick* s = piece(0)->getStick(a)) restored.push_back({a, s->getStickColor()});
            EXPECT_EQ(restored, c.expected);
            EXPECT_EQ(piece(0)->getLocalZOrder(), 0);
        } else {
            EXPECT_EQ(piece(0)->getLocalZOrder(), 1) << "dealt, not restored";
        }
        leave();
    }
}

TEST_F(SavedGameSceneTest, AbsurdTextsAreRefusedWhole) {
    const std::string deep = R"({"cells":[[[[[[[[[[[[[[{"a":1,"c":1}]]]]]]]]]]]]]]})";
    // The cell record at the front is usable by itself, yet cell 0 must stay empty: such a text is
    // refused as a whole, not restored as far as it makes sense.
    const std::string huge = R"({"cells":[[{"a":1,"c":1}]],"pad":[)" + std::string(70000, '1') + "]}";
    // The last text opens 100000 arrays and closes none, which would drive a parser that recurses
    // without a limit just as deep.
    for (const std::string& text : {deep, huge, std::string(100000, '[')}) {
        store(text);
        startGame(kGameModeEndless);
        for (int k = 0; k < 9; ++k) EXPECT_TRUE(cell(k)->isEmpty()) << k;
        leave();
    }
}

TEST_F(SavedGameSceneTest, GoingToTheBackgroundSavesAnEndlessGame) {
    startGame(kGameModeEndless);
    putSticks(5, R"([{"a":2,"c":4}])");
    // Saves while the scene goes on running; no leave() is involved.
    GameManager::getInstance()->handleGameStopped();
    std::optional<SavedGame> saved = readSavedGame(stored());
    ASSERT_TRUE(saved);
    EXPECT_EQ(recordsOf(saved->cells[5]), (SavedSticks{{2, 4}}));
    EXPECT_EQ(saved->options.size(), 2u);
}

TEST_F(SavedGameSceneTest, OnlyALiveEndlessGameIsSavedInTheBackground) {
    // This is not a saved game but a marker: any save would replace it, so finding it unchanged
    // proves that nothing was written.
    store("earlier");
    startGame(kGameModeMoves);
    GameManager::getInstance()->handleGameStopped();
    EXPECT_EQ(stored(), "earlier") << "a moves game is never saved";
    leave();
    EXPECT_EQ(stored(), "earlier");
    GameManager::getInstance()->handleGameStopped();  // no scene listens any more
    EXPECT_EQ(stored(), "earlier");

    // An endless game that has ended leaves the store alone too.
    startGame(kGameModeEndless);
    // Each of the nine cells holds a stick at angle 0 and both pieces fill all four angles, so
    // neither piece fits anywhere and the game is over.
    putBoard({R"([{"a":0,"c":6}])", R"([{"a":0,"c":3}])", R"([{"a":0,"c":1}])", R"([{"a":0,"c":0}])", R"([{"a":0,"c":1}])",
              R"([{"a":0,"c":2}])", R"([{"a":0,"c":3}])", R"([{"a":0,"c":4}])", R"([{"a":0,"c":5}])"});
    const char* full = R"([{"a":0,"c":6},{"a":1,"c":6},{"a":2,"c":6},{"a":3,"c":6}])";
    offer(0, full);
    offer(1, full);
    scene->checkGameOver(0);
    ASSERT_TRUE(scene->isGameOverShown());
    // Stored only after the game has ended, so the last check covers the two later events alone:
    // the background call and leaving the scene.
    store("later");
    GameManager::getInstance()->handleGameStopped();
    leave();
    EXPECT_EQ(stored(), "later");
}

}  // namespace

// A clear's points fly to the score for 1.2 s; the board saved without the cleared line must not
// lose them, however soon after the clear the scene ends.
class ClearThenLeaveTest : public SavedGameSceneTest {
protected:
    // Cells 0, 1 and 2 end up with colour 3 at angle 2, the third through the drop. That completes
    // the line and is worth 10 points.
    void clearARow() {
        putSticks(0, R"([{"a":2,"c":3}])");
        putSticks(1, R"([{"a":2,"c":3}])");
        offer(0, R"([{"a":2,"c":3}])");
        dropOnCell(0, 2);
    }
    static int endlessScore() { return LevelManager::getInstance()->getScore(kGameModeEndless); }
    static int endlessBest() { return LevelManager::getInstance()->getHighScore(kGameModeEndless); }
};

TEST_F(ClearThenLeaveTest, EndingTheSceneWhileThePointsFlyKeepsThem) {
    struct Way {
        const char* what;
        std::function<void()> leave;
    };
    // The lambdas capture the fixture and read its scene member when called, so each round acts on
    // the scene it has just started.
    const std::vector<Way> ways = {
        {"the back key", [this] { scene->onBackButtonPressed(); }},
        {"another scene", [this] { leave(); }},
    };
    for (const Way& way : ways) {
        // All of these lie inside the 1.2 s flight, the last with only 0.05 s to go, so the points
        // have not landed when the scene ends.
        for (double after : {0.0, 0.3, 0.6, 0.9, 1.15}) {
            SCOPED_TRACE(std::string(way.what) + " after " + std::to_string(after) + " s");
            // Without this, a round would resume the game saved by the one before, with its 10
            // points, and the check for 0 below would fail.
            LevelManager::getInstance()->discardProgress();
            startGame(kGameModeEndless);
            const int best = endlessBest();
            clearARow();
            runSeconds(after);
            ASSERT_EQ(endlessScore(), 0) << "still flying";
            way.leave();
            // Longer than the whole flight. Were the points added on leaving and again on landing,
            // the score would be 20.
            runSeconds(1.5);
            EXPECT_EQ(endlessScore(), 10);
            // The best score outlives a discarded game, so from the second round on it is already
            // at least 10 and must not be lowered.
            EXPECT_EQ(endlessBest(), std::max(best, 10));
            std::optional<SavedGame> saved = readSavedGame(stored());
            ASSERT_TRUE(saved);
            EXPECT_TRUE(saved->cells[0].empty() && saved->cells[2].empty()) << "the line left the board";

            startGame(kGameModeEndless);
            EXPECT_EQ(labelText("score"), "10") << "the next session starts from it";
            leave();
        }
    }
}

TEST_F(ClearThenLeaveTest, TheBackgroundSaveCountsThePointsOnceAndTheFlightStillLands) {
    LevelManager::getInstance()->discardProgress();
    startGame(kGameModeEndless);
    clearARow();
    runSeconds(0.4);
    GameManager::getInstance()->handleGameStopped();
    // The stored score runs ahead of the label here: 10 is saved while the screen still shows 0.
    EXPECT_EQ(endlessScore(), 10) << "saved with the cleared line gone, so with its points";
    ASSERT_TRUE(readSavedGame(stored()));
    EXPECT_TRUE(readSavedGame(stored())->cells[0].empty());
    GameManager::getInstance()->handleGameResumed();
    EXPECT_EQ(labelText("score"), "0") << "the flight keeps its own time";
    // 0.4 s and 1.0 s make 1.4 s, past the end of the flight. Landing now moves only the label;
    // the stored score must not grow to 20.
    runSeconds(1.0);
    EXPECT_EQ(labelText("score"), "10");
    EXPECT_EQ(endlessScore(), 10) << "counted once";
    leave();
    EXPECT_EQ(endlessScore(), 10);
}
