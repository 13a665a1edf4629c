#pragma once
// Keyed callbacks on any target. Scheduling a key that is still pending replaces it and restarts
// its delay; unscheduling from inside a callback is safe. Targets can be paused as a whole
// (nodes are paused while they are not in the running scene).
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

    Scheduler();
    ~Scheduler();

    /// Runs `callback` every `interval` s (0: every frame), `repeat` extra times after the first
    /// (kRepeatForever: no end), the first run `delay` s after scheduling.
    void schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, void* target) const;
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    /// A callback run every frame before the timers (a node's update(dt)); lower priority first.
    void scheduleUpdate(const Callback& callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    /// Advances time: per-frame updates, then timers.
    void update(float dt);
    void setTimeScale(float s) { timeScale_ = s; }

    /// Per-frame updates registered, and targets known (with timers, an update or a pause).
    size_t getUpdateCount() const;
    size_t getTargetCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float timeScale_ = 1.0f;
};

}  // namespace engine
