/*
 * Plays a game and writes down what happened. Each move goes to the Game first and becomes an
 * event only if the game accepted it, so refused moves leave no trace in the record. Deals and
 * magic sticks also store the generator's position and the piece. finish adds the end state, after
 * which add drops further events.
 */
#include "game/model/GameRecorder.h"

namespace model {

GameRecorder::GameRecorder(int mode, uint32_t seed, int gameXP) : game_(Game::fresh(mode, gameXP)) {
    record_.version = programVersion();
    record_.mode = mode;
    record_.seed = seed;
    // Tests the game's own value, which fresh has set to 0 outside the endless mode. A game with
    // experience needs a stored start state, since it does not begin from nothing.
    if (game_.gameXP != 0) resume(game_);
}

void GameRecorder::resume(const Game& state) {
    game_ = state;
    record_.events.clear();
    record_.end.reset();
    // A state with nothing on the board, no pieces, no points and no experience needs no start
    // state.
    const bool freshStart = state.board == board::Board{} && state.pieces == Pieces{} && state.score == 0 &&
                            state.gameXP == 0 && state.pointsInFlight == 0;
    if (freshStart) {
        record_.start.reset();
        return;
    }
    // Points in flight are folded into the start score: 30 landed and 10 in flight are stored as
    // 40.
    record_.start = StartState{state.board, state.pieces, state.total(), state.gameXP};
}

void GameRecorder::add(Event e) {
    if (!record_.end) record_.events.push_back(e);
}

std::vector<Deal> GameRecorder::deal(int64_t frame, engine::RandomGenerator& random) {
    std::vector<Deal> deals = game_.deal(random);
    // One event per filled slot, in dealing order and with the same frame, so two empty slots give
    // two events.
    for (const Deal& d : deals) {
        Event e;
        e.kind = EventKind::Deal;
        e.frame = frame;
        e.slot = d.slot;
        e.position = d.position;
        e.piece = d.piece;
        add(e);
    }
    return deals;
}

Step GameRecorder::place(int64_t frame, int slot, int cell, int turn) {
    Step step = game_.place(slot, cell, turn);
    if (step.done) {
        Event e;
        e.kind = EventKind::Place;
        e.frame = frame;
        e.slot = slot;
        e.cell = cell;
        e.turn = turn;
        add(e);
    }
    return step;
}

Step GameRecorder::turnCell(int64_t frame, int cell) {
    Step step = game_.turnCell(cell);
    if (step.done) {
        Event e;
        e.kind = EventKind::Tap;
        e.frame = frame;
        e.cell = cell;
        add(e);
    }
    return step;
}

Step GameRecorder::useMagic(int64_t frame, engine::RandomGenerator& random) {
    Step step = game_.useMagic(random);
    // The slot comes from the step because the game drew it; the caller does not choose it.
    if (step.done && step.dealt) {
        Event e;
        e.kind = EventKind::Magic;
        e.frame = frame;
        e.slot = step.dealt->slot;
        e.position = step.dealt->position;
        e.piece = step.dealt->piece;
        add(e);
    }
    return step;
}

Step GameRecorder::useGrenade(int64_t frame, int cell) {
    Step step = game_.useGrenade(cell);
    if (step.done) {
        Event e;
        e.kind = EventKind::Grenade;
        e.frame = frame;
        e.cell = cell;
        add(e);
    }
    return step;
}

void GameRecorder::note(int64_t frame, EventKind kind) {
    Event e;
    e.kind = kind;
    e.frame = frame;
    add(e);
}

const Record& GameRecorder::finish(int64_t frame) {
    // The first call fixes the end; later calls return the same record and ignore their frame.
    if (record_.end) return record_;
    EndState end;
    end.frame = frame;
    end.board = game_.board;
    end.pieces = game_.pieces;
    end.score = game_.total();
    // The end test is not run here, so a game that checkEnd has not ended is recorded as left.
    end.reason = game_.over ? game_.reason : kReasonLeft;
    record_.end = end;
    return record_;
}

}  // namespace model
