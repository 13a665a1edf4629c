#pragma once
// A player on the plain model alone: it plays a whole game of a mode from a seed and hands back
// its record, with the frames and the generator's draws a real session would show (its moves a
// fraction of a second apart, effects drawing between deals). Tests, fuzzers and benchmarks make
// records with it, without a scene.
#include <cstdint>

#include "game/model/Record.h"

namespace model {

struct PlayerOptions {
    /// Actions after which an endless session is left (its record ends "left").
    int endlessMoveBudget = 150;
    /// Chance per action of a hint (magic stick or grenade).
    double hintChance = 0.03;
    /// Chance per action of going to the background and back.
    double backgroundChance = 0.01;
    /// Draws the effects of each cleared line take between deals.
    int drawsPerLine = 3;
    /// Frames between two actions: from the first to the second, uniformly.
    int minGap = 12;
    int maxGap = 48;
    /// Where an endless session starts (a resumed one: its board, pieces, score and experience).
    const Game* start = nullptr;
};

/// One game of `mode` dealt from `seed`; the player's own choices come from `policySeed`.
Record playGame(int mode, uint32_t seed, uint32_t policySeed = 1, const PlayerOptions& options = {});

}  // namespace model
