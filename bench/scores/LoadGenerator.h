#pragma once
// A bounded load on loopback: a fixed number of clients, each on a connection of its own, for a
// fixed time; spread over several service processes as a load balancer would.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace scores::bench {

enum class LoadKind { Top, Around, Submit };

struct LoadOptions {
    LoadKind kind = LoadKind::Top;
    std::vector<std::pair<std::string, int>> targets;  // host, port
    int clients = 8;
    double seconds = 10;
    long players = 100000;  // around: the filled store's players
};

struct LoadResult {
    long ok = 0;
    long failed = 0;  // answered with an error, or a connection lost (then retried elsewhere)
    double seconds = 0;
    double p50Ms = 0, p99Ms = 0;
    std::vector<std::pair<std::string, int>> acknowledged;  // submit: game id and score answered 200
};

LoadResult runLoad(const LoadOptions& options);

} // namespace scores::bench
