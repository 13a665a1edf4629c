#pragma once
// The verifier the service runs: the game's own replay, on a generator of its own.
#include "server/Verifier.h"

namespace scores {

class ReplayVerifier final : public RecordVerifier {
public:
    Verdict verify(std::string_view record) const override;
};

} // namespace scores
