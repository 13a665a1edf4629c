#pragma once
// Wall time in milliseconds, behind an interface so tests can move it (a timed game's 150 s).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace scores {

class Clock {
public:
    virtual ~Clock() = default;
    /// Milliseconds since 1970-01-01 UTC.
    virtual int64_t nowMs() const = 0;
};

class SystemClock final : public Clock {
public:
    int64_t nowMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

/// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startMs) : ms_(startMs) {}
    int64_t nowMs() const override { return ms_.load(); }
    void advanceMs(int64_t ms) { ms_ += ms; }
    void setMs(int64_t ms) { ms_ = ms; }

private:
    std::atomic<int64_t> ms_;
};

/// For tests only: time that runs `rate` times as fast as `base` from the moment it is made, so a
/// whole-loop test plays a timed game without waiting out its 150 s.
class FastClock final : public Clock {
public:
    FastClock(const Clock& base, int64_t rate) : base_(base), rate_(rate), startMs_(base.nowMs()) {}
    int64_t nowMs() const override { return startMs_ + (base_.nowMs() - startMs_) * rate_; }

private:
    const Clock& base_;
    int64_t rate_;
    int64_t startMs_;
};

constexpr int64_t kMsPerDay = 86'400'000;

/// UTC days since 1970-01-01.
inline int64_t dayOf(int64_t ms) { return ms >= 0 ? ms / kMsPerDay : (ms - kMsPerDay + 1) / kMsPerDay; }
/// Weeks starting on Monday (1970-01-01 was a Thursday, so day 4 starts week 1).
inline int64_t weekOf(int64_t ms) {
    const int64_t d = dayOf(ms) + 3;
    return d >= 0 ? d / 7 : (d - 6) / 7;
}

/// "2027-01-01T19:25:00Z".
std::string rfc3339(int64_t ms);

} // namespace scores
