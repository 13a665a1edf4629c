#pragma once
// Fills an empty store with games, players and their bests in a few set-based statements.
#include <cstdint>
#include <string>

namespace scores::bench {

void fillStore(const std::string& db, long games, long players, int64_t nowMs);

} // namespace scores::bench
