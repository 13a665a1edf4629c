#pragma once
// The verifier the service runs: the game's own replay, on a generator of its own.
#include "server/Verifier.h"

namespace scores {

class ReplayVerifier final : public RecordVerifier {
public:
    /// Records up to `maxBytes` (the body limit); the replay's work is linear in that and in its
    /// capped draw gaps, which bounds its time.
    explicit ReplayVerifier(size_t maxBytes = 1 << 20) : maxBytes_(maxBytes) {}
    Verdict verify(std::string_view record) const override;

private:
    size_t maxBytes_;
};

} // namespace scores
