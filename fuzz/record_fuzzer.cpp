// Feeds arbitrary text to the record reader and the replay, as the scores service will get it.
// Beyond not crashing: a record that reads survives being written and read again unchanged, and a
// replay that calls a record consistent agrees with the record's own end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "game/model/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool silenced = (fuzz::silenceLog(), true);
    (void)silenced;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Small limits keep every run quick: the skipping of draws is linear.
    model::ReplayLimits limits;
    limits.maxBytes = 256 * 1024;
    limits.maxEvents = 4000;
    limits.maxDrawGap = 1u << 14;
    std::string error;
    const std::optional<model::Record> record = model::readRecord(text, &error, {limits.maxBytes, limits.maxEvents});
    if (!record) {
        fuzz::require(!error.empty(), "a refused record says why");
        return 0;
    }
    const std::optional<model::Record> again = model::readRecord(model::writeRecord(*record));
    fuzz::require(again && *again == *record, "a record reads back as it was written");
    const model::ReplayResult result = model::replayRecord(*record, limits);
    fuzz::require(result.consistent == result.error.empty(), "an inconsistent replay says why");
    if (result.consistent) {
        fuzz::require(result.score == record->end->score, "a consistent replay has the record's score");
        fuzz::require(result.reason == record->end->reason, "a consistent replay has the record's reason");
    }
    return 0;
}
