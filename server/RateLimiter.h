#pragma once
// Token buckets by key (an address, a player). They live in the process: behind a load balancer of
// N processes a client gets up to N times the rate, which the documentation states.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace scores {

class RateLimiter {
public:
    /// `perMinute` requests a minute, in bursts of up to `burst`; 0 a minute means no limit.
    RateLimiter(int perMinute, int burst) : perMinute_(perMinute), burst_(burst) {}
    /// Takes one request's token; when there is none, the seconds until there is.
    std::optional<int> take(const std::string& key, int64_t nowMs);

private:
    struct Bucket {
        double tokens;
        int64_t atMs;
    };
    int perMinute_;
    int burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace scores
