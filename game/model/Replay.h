#pragma once
// Replaying a record with the plain model alone: the game is played again from its seed, each
// deal checked against what the record says was dealt, and the end compared with what the replay
// computes. The scores service proves a score this way; `tallowbrine --replay FILE` does it by hand.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/model/Record.h"

namespace model {

struct ReplayLimits {
    size_t maxBytes = 16 * 1024 * 1024;
    size_t maxEvents = 200000;
    /// Raw draws the generator may skip between two recorded positions. Effects draw between deals
    /// (a clear's trails, the grenade's shake, the particles); skipping is linear in the draws.
    uint64_t maxDrawGap = 1u << 20;
    /// Game time a record may span: a day of play.
    int64_t maxFrames = int64_t(24) * 3600 * 60;
};

struct ReplayResult {
    bool consistent = false;
    /// When inconsistent: names the event ("event 12 (place): …").
    std::string error;
    std::string mode;
    uint32_t seed = 0;
    /// The score the replay computed (points in flight included).
    int score = 0;
    /// Why the game ended.
    std::string reason;
    /// Magic sticks and grenades used.
    int hintsUsed = 0;
    /// Game time at the end, in frames of 1/60 s.
    int64_t frames = 0;
    /// Whether the record is a resumed endless session.
    bool resumed = false;
};

ReplayResult replayRecord(std::string_view recordJson, const ReplayLimits& limits = {});
/// The same for a record already read.
ReplayResult replayRecord(const Record& record, const ReplayLimits& limits = {});

}  // namespace model
