#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace scores {

std::optional<int> RateLimiter::take(const std::string& key, int64_t nowMs) {
    if (perMinute_ <= 0) return std::nullopt;
    const double perMs = perMinute_ / 60'000.0;
    const std::lock_guard lock(mutex_);
    // Full buckets say nothing a fresh one would not: drop them when the table grows, so a flood
    // of addresses cannot grow it without bound.
    if (buckets_.size() > 100'000)
        std::erase_if(buckets_, [&](const auto& kv) { return kv.second.tokens + (nowMs - kv.second.atMs) * perMs >= burst_; });
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{double(burst_), nowMs});
    Bucket& b = it->second;
    b.tokens = std::min<double>(burst_, b.tokens + std::max<int64_t>(0, nowMs - b.atMs) * perMs);
    b.atMs = std::max(b.atMs, nowMs);
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return std::nullopt;
    }
    return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perMs / 1000.0)));
}

} // namespace scores
