#pragma once
// What the service asks of a replay: is the record consistent, and what did it compute.
#include <cstdint>
#include <string>
#include <string_view>

namespace scores {

struct Verdict {
    bool consistent = false;
    std::string error;  // when inconsistent: which event and why
    std::string mode;   // "endless" | "moves" | "timed"
    uint32_t seed = 0;
    int score = 0;
    std::string reason;
    int hintsUsed = 0;
    int64_t frames = 0;
    bool resumed = false;  // a resumed endless session: its start is the client's word
};

class RecordVerifier {
public:
    virtual ~RecordVerifier() = default;
    virtual Verdict verify(std::string_view record) const = 0;
};

} // namespace scores
