#pragma once
// A game and its record, kept together: every transition applied here is written down with its
// frame, so the record replays to the same game. The play scene records its games through one;
// tests, fuzzers and benchmarks make records without a scene the same way.
#include <cstdint>
#include <vector>

#include "game/model/Game.h"
#include "game/model/Record.h"
#include "game/model/Schedule.h"

namespace model {

class GameRecorder {
public:
    /// A fresh game of the mode (an endless one with the experience it carries), dealt from a
    /// generator just seeded with `seed`.
    GameRecorder(int mode, uint32_t seed, int gameXP = 0);

    const Game& game() const { return game_; }
    /// The game itself, for a position set up by hand: what is changed here is not recorded
    /// (resume() afterwards starts the record there).
    Game& state() { return game_; }
    const Record& record() const { return record_; }

    /// Starts the record again from this state (a resumed endless session, a position set up by
    /// hand): what was recorded before is dropped.
    void resume(const Game& state);

    std::vector<Deal> deal(int64_t frame, engine::RandomGenerator& random);
    Step place(int64_t frame, int slot, int cell, int turn);
    Step turnCell(int64_t frame, int cell);
    Step useMagic(int64_t frame, engine::RandomGenerator& random);
    Step useGrenade(int64_t frame, int cell);
    void land(int points) { game_.land(points); }
    bool tick() { return game_.tick(); }
    Ending checkEnd() { return game_.checkEnd(); }
    /// Runs the game's timers up to `frame` (without a scene); the frame the game ended at, if it did.
    std::optional<int64_t> runClock(Schedule& schedule, int64_t frame) { return schedule.runUntil(game_, frame); }
    /// Going to the background and coming back.
    void note(int64_t frame, EventKind kind);

    /// The record with its end: the game's reason when it is over, else kReasonLeft.
    const Record& finish(int64_t frame);
    bool finished() const { return record_.end.has_value(); }

private:
    void add(Event e);

    Game game_;
    Record record_;
};

}  // namespace model
