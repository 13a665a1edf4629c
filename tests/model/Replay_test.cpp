// Records of plain-model games: written and read back unchanged, replayed to their score, and
// refused with the event named when anything in them does not add up.
#include <gtest/gtest.h>

#include <functional>

#include "game/model/GameRecorder.h"
#include "game/model/PlainPlayer.h"
#include "game/model/Replay.h"

namespace {

using model::EventKind;
using model::Record;

// Returns the number of events when there is no match, so callers must compare the result with the
// size before using it as an index.
size_t firstOf(const Record& record, EventKind kind, size_t from = 0) {
    for (size_t i = from; i < record.events.size(); ++i)
        if (record.events[i].kind == kind) return i;
    return record.events.size();
}

TEST(ReplayTest, RecordedGamesReplayToTheirScore) {
    for (int mode : {model::kModeEndless, model::kModeMoves, model::kModeTimed}) {
        // The last seed is above 2147483647, the largest signed 32-bit value, so it shows that
        // seeds survive the JSON as unsigned numbers.
        for (uint32_t seed : {1u, 2u, 77u, 4000000000u}) {
            SCOPED_TRACE(model::modeName(mode) + " seed " + std::to_string(seed));
            const Record record = model::playGame(mode, seed, seed + 1);
            ASSERT_TRUE(record.end.has_value());
            const std::string json = model::writeRecord(record);
            std::string error;
            const std::optional<Record> read = model::readRecord(json, &error);
            ASSERT_TRUE(read.has_value()) << error;
            // Compares the whole record, so a field lost or altered in writing or reading shows up
            // even if the replay would not notice it.
            EXPECT_EQ(*read, record);

            // Replays from the text and not from the record in memory, so the result rests only on
            // what was written.
            const model::ReplayResult result = model::replayRecord(json);
            EXPECT_TRUE(result.consistent) << result.error;
            EXPECT_EQ(result.mode, model::modeName(mode));
            EXPECT_EQ(result.seed, seed);
            EXPECT_EQ(result.score, record.end->score);
            EXPECT_EQ(result.reason, record.end->reason);
            EXPECT_EQ(result.frames, record.end->frame);
            if (mode == model::kModeEndless) {
                EXPECT_EQ(result.reason, model::kReasonLeft) << "the budget runs out first";
            } else {
                EXPECT_NE(result.reason, model::kReasonLeft);
            }
            EXPECT_GT(result.score, 0) << "the player clears lines";
            // A timed game may also end for another reason, so the fixed end frame is expected
            // only when the time ran out.
            if (mode == model::kModeTimed && result.reason == model::kReasonTimeOut) {
                EXPECT_EQ(result.frames, model::kTimedEndFrame);
            }
        }
    }
}

TEST(ReplayTest, AResumedEndlessSessionReplaysFromItsStart) {
    // The small move budget stops the first session early, which leaves a board, pieces and a
    // score to carry over.
    const Record first = model::playGame(model::kModeEndless, 5, 6, {.endlessMoveBudget = 40});
    ASSERT_EQ(first.end->reason, model::kReasonLeft);
    model::Game resumed = model::Game::fresh(model::kModeEndless, 40);
    // Only the board, the pieces and the score come from the first session's end; everything else
    // is as fresh made it.
    resumed.board = first.end->board;
    resumed.pieces = first.end->pieces;
    resumed.score = first.end->score;
    model::PlayerOptions options;
    // The options hold a pointer to the local game, which must therefore stay alive until playGame
    // returns.
    options.start = &resumed;
    const Record second = model::playGame(model::kModeEndless, 9, 10, options);
    // The second record carries its own start state, since its events alone do not tell what was
    // on the board before them.
    ASSERT_TRUE(second.start.has_value());
    EXPECT_EQ(second.start->score, first.end->score);
    const model::ReplayResult result = model::replayRecord(model::writeRecord(second));
    EXPECT_TRUE(result.consistent) << result.error;
    EXPECT_TRUE(result.resumed);
    EXPECT_EQ(result.score, second.end->score);
}

TEST(ReplayTest, InconsistentRecordsAreRefusedNamingTheEvent) {
    // The hint chance is there so that the game contains a magic stick, which one of the cases
    // below spoils.
    const Record good = model::playGame(model::kModeMoves, 11, 12, {.hintChance = 0.1});
    // The untouched record must replay first; otherwise a refusal below could come from the record
    // and not from what was spoiled.
    ASSERT_TRUE(model::replayRecord(good).consistent) << model::replayRecord(good).error;
    // The search starts at index 2 to pass over the opening deals. A later deal has draws before
    // it, so setting its position to 0 really goes back.
    const size_t deal = firstOf(good, EventKind::Deal, 2);
    const size_t place = firstOf(good, EventKind::Place);
    const size_t magic = firstOf(good, EventKind::Magic);
    // The cases index the events with these values, and firstOf gives the size when nothing was
    // found.
    ASSERT_LT(deal, good.events.size());
    ASSERT_LT(magic, good.events.size()) << "the player used a magic stick";

    // Each case changes a copy of the good record in place and names the beginning of the message
    // it must cause.
    struct Case {
        const char* what;
        std::function<void(Record&)> spoil;
        std::string error;  // the start of the message
    };
    // Most cases change one thing. Flipping the magic slot with ^= 1 swaps 0 and 1, and 2u << 20
    // moves a position on by 2097152. Where the rest of a message depends on the game played, the
    // expected text stops early: once a deal is erased, the next event takes over its index,
    // whatever its kind.
    const std::vector<Case> cases = {
        {"another piece dealt", [&](Record& r) { r.events[deal].piece = board::Piece{}, r.events[deal].piece.put({6, 0}); },
         "event " + std::to_string(deal) + " (deal): the record deals [6@0], the replay "},
        {"a piece put where it does not fit",
         [&](Record& r) {
             // An endless session resumed on a board whose cell 0 is full.
             model::Game full = model::Game::fresh(model::kModeEndless);
             // With all four places filled, no piece fits cell 0 in any turn.
             full.board.cells[0].colors = {1, 2, 3, 4};
             model::GameRecorder recorder(model::kModeEndless, 3);
             // The full board has to be the recorded start; otherwise the replay would begin on an
             // empty one and accept the placement.
             recorder.resume(full);
             engine::RandomGenerator random(3);
             recorder.deal(0, random);
             // Replaces the good record entirely. Its single deal call fills both slots as events
             // 0 and 1, which is why the placement added below is event 2.
             r = recorder.finish(20);
             model::Event into;
             into.kind = EventKind::Place;
             // Lies between the deals and the end at frame 20, so the frames are in order and only
             // the fit can be refused.
             into.frame = 10;
             into.slot = 0;
             into.cell = 0;
             r.events.push_back(into);
         },
         "event 2 (place): the piece does not fit the cell"},
        {"a position that goes back", [&](Record& r) { r.events[deal].position = 0; },
         "event " + std::to_string(deal) + " (deal): the generator's position goes back"},
        {"a position past the cap", [&](Record& r) { r.events[deal].position += 2u << 20; },
         "event " + std::to_string(deal) + " (deal): the generator's position jumps"},
        {"a magic stick in the wrong slot", [&](Record& r) { r.events[magic].slot ^= 1; },
         "event " + std::to_string(magic) + " (magic): the record puts"},
        {"an event after the end",
         [&](Record& r) {
             // The tap comes one frame after the old end and the end moves on by two, so the tap
             // is still before the recorded end frame. What gets refused is an event in a game
             // that is already over.
             model::Event tap;
             tap.kind = EventKind::Tap;
             tap.cell = 0;
             tap.frame = r.end->frame + 1;
             r.events.push_back(tap);
             r.end->frame += 2;
         },
         "event " + std::to_string(good.events.size()) + " (tap): after the game ended"},
        {"frames that go back", [&](Record& r) { r.events[place].frame = 0, r.events[place + 2].frame = 0; },
         "event "},
        {"a higher score", [&](Record& r) { r.end->score += 10; }, "the end: the record's score is "},
        {"another final board", [&](Record& r) { r.end->board.cells[4].colors = {1, 1, 1, 1}; }, "the end: cell 4 holds"},
        {"an unknown version", [&](Record& r) { r.version = "9.9"; }, "the record: unknown version \"9.9\""},
        {"a moves game that resumes", [&](Record& r) { r.start = model::StartState{}; }, "the record: only an endless session resumes"},
        {"a dealt slot skipped", [&](Record& r) { r.events.erase(r.events.begin() + static_cast<long>(deal)); },
         "event " + std::to_string(deal) + " ("},
    };
    for (const Case& c : cases) {
        Record bad = good;
        c.spoil(bad);
        // Goes through the JSON text, so the reader's checks apply as well as the replay's.
        const model::ReplayResult result = model::replayRecord(model::writeRecord(bad));
        EXPECT_FALSE(result.consistent) << c.what;
        // rfind with position 0 returns 0 only when the message starts with the expected text.
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.what << ": " << result.error;
    }
}

TEST(ReplayTest, TextThatIsNoRecordIsRefusedWithItsReason) {
    // Several rows have an empty "end" object, yet the message expected is about the mode, the
    // seed or an event, so those must be reported first. The NUL row is joined as a std::string
    // because a plain C string would stop at the NUL.
    const std::pair<std::string, const char*> cases[] = {
        {"", "the record is "},
        {std::string(R"({"version":"0.1"})") + '\0' + "more", "the record is not JSON (a NUL byte)"},
        {"[1,2]", "the record is not an object"},
        {R"({"version":"0.1","mode":"chess","seed":1,"events":[],"end":{}})", "the record: \"mode\" is not"},
        {R"({"version":"0.1","mode":"moves","seed":-1,"events":[],"end":{}})", "the record: \"seed\" is not"},
        {R"({"version":"0.1","mode":"moves","seed":1,"events":[{"e":"place","f":1,"slot":0,"cell":12,"turn":0}],"end":{}})",
         "event 0 (place): \"cell\" is not a whole number from 0 to 8"},
        {R"({"version":"0.1","mode":"moves","seed":1,"events":[{"e":"jump","f":1}],"end":{}})", "event 0: \"e\" is not a known event"},
        {R"({"version":"0.1","mode":"moves","seed":1,"events":[]})", "the record: \"end\" is missing"},
    };
    for (const auto& [text, error] : cases) {
        // A refusal comes back inside the result, so unreadable text and an inconsistent game are
        // checked the same way.
        const model::ReplayResult result = model::replayRecord(text);
        EXPECT_FALSE(result.consistent) << text;
        EXPECT_EQ(result.error.rfind(error, 0), 0u) << text << " → " << result.error;
    }
}

}  // namespace
