#pragma once
// The schema, as numbered migrations that both databases run unchanged.
#include <vector>

namespace scores {

struct Migration {
    int version;
    const char* sql;
};

const std::vector<Migration>& migrations();

} // namespace scores
