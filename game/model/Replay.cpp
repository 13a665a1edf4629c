/*
 * Plays a record again on the model and reports whether it holds together. The checks run in a
 * fixed order: the record as a whole, then its events one by one, then the end against the state
 * reached. Before each event the timers are run up to its frame, and before a piece is drawn the
 * generator is moved to the recorded position. The first mismatch stops the replay and becomes the
 * error.
 */
#include "game/model/Replay.h"

#include "game/model/Schedule.h"

namespace model {
namespace {

// Gives colour@slot for each stick, such as "[2@0 1@3]", and "[]" when there is none.
std::string describe(const board::StickSlots& sticks) {
    std::string out;
    for (const board::Stick& s : sticks.sticks()) {
        if (!out.empty()) out += ' ';
        out += std::to_string(s.color) + "@" + std::to_string(s.slot);
    }
    return "[" + out + "]";
}

// Good for a single run, since the game, the generator and the clock carry on from where they
// stand. The record and limits are held by reference and must outlive it.
class Replayer {
public:
    Replayer(const Record& record, const ReplayLimits& limits)
        : record_(record), limits_(limits), game_(startingGame(record)), random_(record.seed) {}

    ReplayResult run() {
        ReplayResult result;
        result.mode = modeName(record_.mode);
        result.seed = record_.seed;
        result.resumed = record_.start.has_value();
        // The order matters: checkEnd dereferences the record's end, which checkRecord has made
        // sure of. The fields below are filled in after a failure too, from the state the replay
        // had reached.
        if (checkRecord() && playEvents() && checkEnd()) result.consistent = true;
        result.error = error_;
        result.score = game_.total();
        result.reason = game_.over ? game_.reason : (record_.end ? record_.end->reason : std::string());
        result.hintsUsed = game_.hintsUsed;
        result.frames = record_.end ? record_.end->frame : 0;
        return result;
    }

private:
    bool fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }

    bool checkRecord() {
        if (record_.version != programVersion())
            return fail("the record: unknown version \"" + record_.version + "\" (this program is " + programVersion() + ")");
        if (record_.start && record_.mode != kModeEndless) return fail("the record: only an endless session resumes");
        // Checked here as well because a record can also arrive as an object that never went
        // through readRecord.
        if (record_.events.size() > limits_.maxEvents) return fail("the record has too many events");
        if (!record_.end) return fail("the record has no end");
        return true;
    }

    // Where a fault lies; its words are made only when there is one.
    struct Where {
        size_t index = 0;
        bool isEnd = false;
    };
    std::string label(Where at) const {
        if (at.isEnd) return "the end";
        return "event " + std::to_string(at.index) + " (" + eventName(record_.events[at.index].kind) + ")";
    }

    bool catchUp(Where at, uint64_t position) {
        const uint64_t now = random_.position();
        // Tested before the subtraction, which is unsigned and would wrap to a huge gap.
        if (position < now)
            return fail(label(at) + ": the generator's position goes back from " + std::to_string(now) + " to " +
                        std::to_string(position));
        if (position - now > limits_.maxDrawGap)
            return fail(label(at) + ": the generator's position jumps " + std::to_string(position - now) +
                        " draws, past the cap of " + std::to_string(limits_.maxDrawGap));
        // Draws between deals are left to the record, up to the cap: from position 10 to a
        // recorded 16, six are skipped. Without this the next piece would come from the wrong
        // draws.
        random_.skip(position - now);
        return true;
    }

    // Runs the game's clock up to `frame`; refuses anything after the game ended.
    bool runClock(Where at, int64_t frame, bool isEnd) {
        // Equal frames are fine, so several events can share one.
        if (frame < lastFrame_) return fail(label(at) + ": frame " + std::to_string(frame) + " comes before frame " + std::to_string(lastFrame_));
        if (frame > limits_.maxFrames) return fail(label(at) + ": frame " + std::to_string(frame) + " is past the limit");
        lastFrame_ = frame;
        if (game_.over) return isEnd ? true : fail(label(at) + ": after the game ended at frame " + std::to_string(endedAt_));
        // Whatever the player does in the frame a timer is due comes after the timer.
        if (std::optional<int64_t> ended = schedule_.runUntil(game_, frame)) {
            // If a timer ends the game at frame 600, an action at 600 is refused, as is an end at
            // 601; an end at 600 passes.
            endedAt_ = *ended;
            if (!isEnd || *ended < frame)
                return fail(label(at) + ": after the game ended (" + game_.reason + ") at frame " + std::to_string(*ended));
        }
        return true;
    }

    bool expectDealt(Where at) {
        if (const int slot = game_.emptySlot(); slot >= 0)
            return fail(label(at) + ": slot " + std::to_string(slot) + " was not dealt a piece");
        return true;
    }

    bool playEvents() {
        for (size_t i = 0; i < record_.events.size(); ++i) {
            const Event& e = record_.events[i];
            const Where at{i, false};
            // The clock goes first because a timer due by this frame may end the game before the
            // event. A deal is exempt from the check after it, being what fills the slot.
            if (!runClock(at, e.frame, false)) return false;
            if (e.kind != EventKind::Deal && !expectDealt(at)) return false;
            if (!apply(at, e)) return false;
        }
        return true;
    }

    bool apply(Where at, const Event& e) {
        switch (e.kind) {
            case EventKind::Deal: {
                // Deals must follow the order the game itself asks for, so the recorded slot is
                // compared with the empty one it names.
                const int slot = game_.emptySlot();
                if (slot < 0) return fail(label(at) + ": no slot is empty");
                if (e.slot != slot) return fail(label(at) + ": slot " + std::to_string(e.slot) + " is dealt before slot " + std::to_string(slot));
                if (!catchUp(at, e.position)) return false;
                const std::optional<Deal> d = game_.dealOne(random_);
                if (!d || d->piece != e.piece)
                    return fail(label(at) + ": the record deals " + describe(e.piece) + ", the replay " + (d ? describe(d->piece) : "nothing"));
                return true;
            }
            case EventKind::Place: {
                const Step step = game_.place(e.slot, e.cell, e.turn);
                if (!step.done) return fail(label(at) + ": " + step.refusal);
                // Passes on the same facts as the player does when recording; if the two calls
                // differed, timers could fall due on other frames and the end would not match.
                schedule_.moved(e.frame, !step.lines.empty());
                return true;
            }
            case EventKind::Tap: {
                const Step step = game_.turnCell(e.cell);
                if (!step.done) return fail(label(at) + ": " + step.refusal);
                schedule_.moved(e.frame, !step.lines.empty());
                return true;
            }
            case EventKind::Magic: {
                // Magic draws a piece too, so it needs the recorded position just as a deal does.
                if (!catchUp(at, e.position)) return false;
                const Step step = game_.useMagic(random_);
                if (!step.done) return fail(label(at) + ": " + step.refusal);
                if (step.dealt->slot != e.slot || step.dealt->piece != e.piece)
                    return fail(label(at) + ": the record puts " + describe(e.piece) + " in slot " + std::to_string(e.slot) +
                                ", the replay " + describe(step.dealt->piece) + " in slot " + std::to_string(step.dealt->slot));
                return true;
            }
            case EventKind::Grenade: {
                const Step step = game_.useGrenade(e.cell);
                if (!step.done) return fail(label(at) + ": " + step.refusal);
                return true;
            }
            case EventKind::Background:
                // The two kinds must alternate, beginning with the background. The record may stop
                // while still there, since the end doesn't look at the flag.
                if (inBackground_) return fail(label(at) + ": already in the background");
                inBackground_ = true;
                return true;
            case EventKind::Foreground:
                if (!inBackground_) return fail(label(at) + ": not in the background");
                inBackground_ = false;
                return true;
        }
        return true;
    }

    bool checkEnd() {
        const EndState& end = *record_.end;
        const Where at{0, true};
        // Timers due after the last event run here, which is how a game that times out comes to
        // its end.
        if (!runClock(at, end.frame, true)) return false;
        if (!expectDealt(at)) return false;
        // Leaving is accepted only while the game still runs; one that a timer ended has to give
        // the game's own reason.
        if (end.reason == kReasonLeft) {
            if (game_.over) return fail(label(at) + ": the player left after the game ended (" + game_.reason + ")");
        } else if (end.reason == kReasonNoMoves || end.reason == kReasonTimeOut) {
            // The scene ends a game only from its timers; the replay ran them up to this frame.
            if (!game_.over || endedAt_ != end.frame)
                return fail(label(at) + ": the record ends with \"" + end.reason + "\" at frame " + std::to_string(end.frame) +
                            ", the replay " + (game_.over ? "at frame " + std::to_string(endedAt_) : "does not end it"));
            if (game_.reason != end.reason)
                return fail(label(at) + ": the record ends with \"" + end.reason + "\", the replay with \"" + game_.reason + "\"");
        } else {
            return fail(label(at) + ": unknown reason \"" + end.reason + "\"");
        }
        for (int k = 0; k < board::kCellCount; ++k)
            if (end.board.cells[k] != game_.board.cells[k])
                return fail(label(at) + ": cell " + std::to_string(k) + " holds " + describe(end.board.cells[k]) + ", the replay " +
                            describe(game_.board.cells[k]));
        for (int slot = 0; slot < board::kPieceCount; ++slot)
            if (end.pieces[slot] != game_.pieces[slot]) return fail(label(at) + ": the piece of slot " + std::to_string(slot) + " differs");
        if (end.score != game_.total())
            return fail(label(at) + ": the record's score is " + std::to_string(end.score) + ", the replay's " + std::to_string(game_.total()));
        return true;
    }

    const Record& record_;
    const ReplayLimits& limits_;
    Game game_;
    engine::RandomGenerator random_;
    Schedule schedule_;
    int64_t lastFrame_ = 0;
    // Frames below 0 are refused, so -1 can't be taken for a real end.
    int64_t endedAt_ = -1;
    bool inBackground_ = false;
    std::string error_;
};

}  // namespace

ReplayResult replayRecord(const Record& record, const ReplayLimits& limits) { return Replayer(record, limits).run(); }

ReplayResult replayRecord(std::string_view recordJson, const ReplayLimits& limits) {
    std::string error;
    const std::optional<Record> record = readRecord(recordJson, &error, {limits.maxBytes, limits.maxEvents});
    if (!record) {
        // A text that can't be read gives a result with the error alone; the seed, mode and the
        // rest keep their defaults.
        ReplayResult result;
        result.error = error;
        return result;
    }
    return replayRecord(*record, limits);
}

}  // namespace model
