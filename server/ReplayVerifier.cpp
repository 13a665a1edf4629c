/*
 * Replays a record with the game's own code under the byte limit and copies the findings into a
 * Verdict, so the model's types stay inside this file.
 */
#include "server/ReplayVerifier.h"

#include "game/model/Replay.h"

namespace scores {

Verdict ReplayVerifier::verify(std::string_view record) const {
    model::ReplayLimits limits;
    limits.maxBytes = maxBytes_;
    const model::ReplayResult r = model::replayRecord(record, limits);
    Verdict v;
    v.consistent = r.consistent;
    v.error = r.error;
    v.mode = r.mode;
    v.seed = r.seed;
    v.score = r.score;
    v.reason = r.reason;
    v.hintsUsed = r.hintsUsed;
    v.frames = r.frames;
    v.resumed = r.resumed;
    return v;
}

} // namespace scores
