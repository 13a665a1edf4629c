/*
 * Plays a complete game without a scene and returns the record of it. Each round runs the timers
 * up to the next action's frame, then may note a trip to the background, try a hint, or make the
 * move that clears most lines. Two generators are kept apart: one deals pieces and takes the
 * effects' draws, the other makes the player's decisions, so those decisions don't move the
 * position that the record stores.
 */
#include "game/model/PlainPlayer.h"

#include <vector>

#include "game/board/BoardRules.h"
#include "game/model/GameRecorder.h"
#include "game/model/Schedule.h"

namespace model {
namespace {

struct Choice {
    bool place = true;
    int slot = -1;
    int cell = -1;
    int turn = 0;
    int lines = 0;
};

// Tries the move on a copy of the board, so the game itself is untouched; the slot must hold a
// piece, as it is dereferenced.
int linesAfterPlacing(const Game& game, int slot, int cell, int turn) {
    board::Board after = game.board;
    after.cells[cell] = board::placed(after.cells[cell], *game.pieces[slot], turn);
    return static_cast<int>(board::completeLinesThrough(after, cell).size());
}

int linesAfterTurning(const Game& game, int cell) {
    board::Board after = game.board;
    after.cells[cell] = board::turnedOnce(after.cells[cell]);
    return static_cast<int>(board::completeLinesThrough(after, cell).size());
}

// The move that clears most lines; among equals one picked at random; a tap only when it clears
// or nothing can be placed.
std::optional<Choice> choose(const Game& game, engine::RandomGenerator& policy) {
    std::vector<Choice> best;
    // Starting below zero lets a first candidate that clears nothing still be kept. With line
    // counts 0, 1, 1 the list is emptied at the first 1 and ends with two moves.
    int bestLines = -1;
    auto consider = [&](const Choice& c) {
        if (c.lines > bestLines) {
            best.clear();
            bestLines = c.lines;
        }
        if (c.lines == bestLines) best.push_back(c);
    };
    for (int slot = 0; slot < board::kPieceCount; ++slot) {
        if (!game.pieces[slot]) continue;
        for (int cell = 0; cell < board::kCellCount; ++cell) {
            const int turn = board::fitSteps(game.board.cells[cell], *game.pieces[slot]);
            if (turn >= 0) consider({true, slot, cell, turn, linesAfterPlacing(game, slot, cell, turn)});
        }
    }
    // Read before taps join the list, since a tap added there would otherwise pass for a
    // placement.
    const bool anyPlacement = !best.empty();
    for (int cell = 0; cell < board::kCellCount; ++cell) {
        if (game.board.cells[cell].empty()) continue;
        const int lines = linesAfterTurning(game, cell);
        if (lines > 0 || !anyPlacement) consider({false, -1, cell, 0, lines});
    }
    if (best.empty()) return std::nullopt;
    return best[policy.below(static_cast<uint32_t>(best.size()))];
}

}  // namespace

Record playGame(int mode, uint32_t seed, uint32_t policySeed, const PlayerOptions& options) {
    engine::RandomGenerator random(seed);
    engine::RandomGenerator policy(policySeed);
    GameRecorder recorder(mode, seed, options.start ? options.start->gameXP : 0);
    if (options.start) recorder.resume(*options.start);
    Schedule schedule;
    int64_t frame = 0;
    recorder.deal(frame, random);

    int actions = 0;
    bool stayedIdle = false;
    while (!recorder.game().over) {
        // With the default gaps of 12 and 48 the draw is below 37, so an action comes 12 to 48
        // frames after the last; the inner max keeps the bound at least 1 when maxGap is below
        // minGap.
        const int64_t next = frame + options.minGap +
                             policy.below(static_cast<uint32_t>(std::max(1, options.maxGap - options.minGap + 1)));
        // The session's clock may end the game before the next action.
        if (std::optional<int64_t> ended = recorder.runClock(schedule, next)) return recorder.finish(*ended);
        frame = next;
        if (mode == kModeEndless && actions >= options.endlessMoveBudget) break;

        if (policy.chance(options.backgroundChance)) {
            recorder.note(frame, EventKind::Background);
            recorder.note(frame, EventKind::Foreground);
        }
        if (policy.chance(options.hintChance)) {
            if (policy.chance(0.5)) {
                recorder.useMagic(frame, random);
            } else {
                const int cell = static_cast<int>(policy.below(board::kCellCount));
                recorder.useGrenade(frame, cell);
            }
            ++actions;
            continue;
        }
        const std::optional<Choice> choice = recorder.game().takesMoves() ? choose(recorder.game(), policy) : std::nullopt;
        if (!choice) {
            // Nothing to do: the clock ends the game (a stuck board's check, the countdown).
            const int64_t due = schedule.nextDue(recorder.game());
            // No timer is pending either: one more round is tried, and a second idle one before
            // any move leaves the game.
            if (due < 0) {
                if (stayedIdle) break;
                stayedIdle = true;
                continue;
            }
            if (std::optional<int64_t> ended = recorder.runClock(schedule, due)) return recorder.finish(*ended);
            frame = due;
            continue;
        }
        stayedIdle = false;
        const Step step = choice->place ? recorder.place(frame, choice->slot, choice->cell, choice->turn)
                                        : recorder.turnCell(frame, choice->cell);
        ++actions;
        schedule.moved(frame, !step.lines.empty());
        // Two lines at the default 3 draws move the generator on by 6; the next deal records that
        // later position and the replay skips up to it.
        random.skip(static_cast<uint64_t>(options.drawsPerLine) * step.lines.size());
        if (choice->place) recorder.deal(frame, random);
    }
    return recorder.finish(frame);
}

}  // namespace model
