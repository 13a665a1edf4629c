/*
 * Runs callbacks once a frame or at intervals, grouped by a target pointer that can be paused or
 * dropped as a whole. A frame first runs the update entries by priority, then advances the timers
 * target by target, walking a copy of each list. Callbacks may change the live lists meanwhile, so
 * whatever is taken out of them is also flagged as removed, and the copies skip it. Targets serve
 * purely as keys and are not dereferenced, so an object whose callbacks use it must unschedule
 * them before it dies.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

// 60 frames of 1/60 s sum to slightly less than 1.0 in floating point; a timer of 1.0 s must
// still fire on the 60th frame.
constexpr double kTolerance = 1e-4;

struct Timer {
    std::string key;
    Scheduler::Callback callback;
    double interval = 0;
    // Runs after the first one: 0 runs once, 2 runs three times, and kRepeatForever never ends.
    unsigned repeat = 0;
    double delay = 0;
    // Time not yet paid out in runs. Firing within kTolerance leaves it slightly negative, which
    // the next interval makes up for, so the early start does not add up.
    double elapsed = 0;
    unsigned timesRun = 0;
    bool waitingForDelay = false;
    bool removed = false;
};

struct UpdateEntry {
    void* target = nullptr;
    int priority = 0;
    uint64_t order = 0;
    Scheduler::Callback callback;
    bool removed = false;
};

// A record stays when its last timer goes and is erased by forget() alone, so a target's paused
// state also holds for what it schedules later.
struct TargetRecord {
    bool paused = false;
    std::vector<std::shared_ptr<Timer>> timers;
    std::shared_ptr<UpdateEntry> update;
};

}  // namespace

struct Scheduler::Impl {
    // Targets fire in the order they first scheduled: map iteration by address would not be
    // the same from run to run.
    std::vector<void*> targetOrder;
    std::unordered_map<void*, TargetRecord> targets;
    std::vector<std::shared_ptr<UpdateEntry>> updates;  // sorted by priority, then order
    uint64_t nextUpdateOrder = 0;

    // pausedIfNew counts only for a target without a record; an existing one keeps its state.
    // targetOrder and targets must gain and lose a target together, because update() looks up each
    // entry of the one in the other.
    TargetRecord& record(void* target, bool pausedIfNew) {
        auto it = targets.find(target);
        if (it != targets.end()) return it->second;
        targetOrder.push_back(target);
        TargetRecord& r = targets[target];
        r.paused = pausedIfNew;
        return r;
    }

    bool isPaused(void* target) const {
        auto it = targets.find(target);
        return it != targets.end() && it->second.paused;
    }

    // Timers are flagged before the record goes, since update() may be walking a copy that still
    // holds them.
    void forget(void* target) {
        auto it = targets.find(target);
        if (it == targets.end()) return;
        for (auto& timer : it->second.timers) timer->removed = true;
        if (it->second.update) {
            it->second.update->removed = true;
            // Marking alone would keep every destroyed node's entry, and the cost of walking
            // them, for the rest of the run.
            updates.erase(std::remove(updates.begin(), updates.end(), it->second.update), updates.end());
        }
        targets.erase(it);
        targetOrder.erase(std::remove(targetOrder.begin(), targetOrder.end(), target), targetOrder.end());
    }

    // Runs the timer for the time that passed; false once it has run its last time.
    bool advance(Timer& timer, double dt, void* target) {
        timer.elapsed += dt;
        auto finished = [&] {
            return timer.repeat != kRepeatForever && timer.timesRun > timer.repeat;
        };
        if (timer.waitingForDelay) {
            if (timer.elapsed < timer.delay - kTolerance) return true;
            // Time beyond the delay carries over: with delay 1, interval 0.5 and a frame of 1.6,
            // the delayed run leaves 0.6, which pays for one interval run and leaves 0.1.
            timer.elapsed -= timer.delay;
            timer.waitingForDelay = false;
            ++timer.timesRun;
            timer.callback(static_cast<float>(timer.delay));
            if (timer.removed || finished()) return false;
        }
        if (timer.interval <= 0) {
            // Every frame, with the frame's time.
            float frame = static_cast<float>(timer.elapsed);
            timer.elapsed = 0;
            ++timer.timesRun;
            timer.callback(frame);
            return !(timer.removed || finished());
        }
        // A long frame owes several runs, each handed the interval.
        while (timer.elapsed >= timer.interval - kTolerance) {
            // Subtracting instead of zeroing keeps the remainder: 0.35 elapsed at interval 0.1
            // gives three runs and leaves 0.05.
            timer.elapsed -= timer.interval;
            ++timer.timesRun;
            timer.callback(static_cast<float>(timer.interval));
            if (timer.removed || finished()) return false;
            // A callback that pauses its own target stops the catch-up; the time still owed stays
            // in elapsed and is paid after resuming.
            if (isPaused(target)) break;
        }
        return true;
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}
Scheduler::~Scheduler() = default;

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!callback || !target) {
        logError("scheduler", "schedule '" + key + "': no callback or no target");
        return;
    }
    if (!std::isfinite(interval) || !std::isfinite(delay)) {
        logError("scheduler", "schedule '" + key + "': interval and delay must be finite");
        return;
    }
    TargetRecord& record = impl_->record(target, paused);
    // A pending key scheduled again starts over.
    for (auto it = record.timers.begin(); it != record.timers.end(); ++it) {
        if ((*it)->key == key) {
            (*it)->removed = true;
            record.timers.erase(it);
            break;
        }
    }
    // A restarted timer begins with no elapsed time or runs, and goes behind the target's other
    // timers.
    auto timer = std::make_shared<Timer>();
    timer->key = key;
    timer->callback = callback;
    // A negative interval becomes 0, which advance() treats as every frame.
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->waitingForDelay = delay > 0;
    record.timers.push_back(std::move(timer));
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key) {
    schedule(callback, target, interval, kRepeatForever, 0, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = impl_->targets.find(target);
    if (it == impl_->targets.end()) return;
    auto& timers = it->second.timers;
    for (auto t = timers.begin(); t != timers.end(); ++t) {
        if ((*t)->key == key) {
            (*t)->removed = true;
            timers.erase(t);
            return;
        }
    }
}

void Scheduler::unscheduleAllForTarget(void* target) { impl_->forget(target); }

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    auto it = impl_->targets.find(target);
    if (it == impl_->targets.end()) return false;
    for (const auto& timer : it->second.timers)
        if (timer->key == key) return true;
    return false;
}

// Creates a record for an unknown target, so whatever it schedules later starts out paused, even
// if scheduled with paused false.
void Scheduler::pauseTarget(void* target) {
    if (target) impl_->record(target, true).paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = impl_->targets.find(target);
    if (it != impl_->targets.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(void* target) const { return impl_->isPaused(target); }

void Scheduler::scheduleUpdate(const Callback& callback, void* target, int priority, bool paused) {
    if (!callback || !target) {
        logError("scheduler", "scheduleUpdate: no callback or no target");
        return;
    }
    TargetRecord& record = impl_->record(target, paused);
    // A target has one update entry at most; the new one replaces it and queues behind others of
    // equal priority.
    if (record.update) {
        record.update->removed = true;
        auto& updates = impl_->updates;
        updates.erase(std::remove(updates.begin(), updates.end(), record.update), updates.end());
    }
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    // The growing number breaks ties, so equal priorities run in the order they were scheduled.
    entry->order = impl_->nextUpdateOrder++;
    entry->callback = callback;
    record.update = entry;
    auto& updates = impl_->updates;
    auto pos = std::upper_bound(updates.begin(), updates.end(), entry, [](const auto& a, const auto& b) {
        return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
    });
    updates.insert(pos, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = impl_->targets.find(target);
    if (it == impl_->targets.end() || !it->second.update) return;
    // Moved out so the record no longer refers to it, while the local pointer keeps the entry for
    // the comparison below.
    auto entry = std::move(it->second.update);
    entry->removed = true;
    auto& updates = impl_->updates;
    updates.erase(std::remove(updates.begin(), updates.end(), entry), updates.end());
}

size_t Scheduler::getUpdateCount() const { return impl_->updates.size(); }

// Includes targets whose record is empty, such as one that was only paused.
size_t Scheduler::getTargetCount() const { return impl_->targets.size(); }

void Scheduler::update(float dt) {
    // Written as a negation so that NaN is turned away as well.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // The check above looks at the unscaled time: at time scale 0 the update callbacks still run,
    // with 0 as their time.
    const double scaled = static_cast<double>(dt) * timeScale_;

    // Callbacks may schedule and unschedule anything; the frame works on what existed when it
    // began, and the shared pointers keep a running callback alive even if it removes itself.
    const std::vector<std::shared_ptr<UpdateEntry>> updates = impl_->updates;
    for (const auto& entry : updates) {
        if (entry->removed || impl_->isPaused(entry->target)) continue;
        entry->callback(static_cast<float>(scaled));
    }

    // Collected after the update callbacks, so a timer they schedule advances in this same frame,
    // while one scheduled by a timer waits for the next.
    std::vector<std::pair<void*, std::shared_ptr<Timer>>> timers;
    for (void* target : impl_->targetOrder)
        for (const auto& timer : impl_->targets[target].timers) timers.emplace_back(target, timer);
    for (const auto& [target, timer] : timers) {
        if (timer->removed || impl_->isPaused(target)) continue;
        // The removed check protects a replacement: if the callback scheduled its own key again,
        // this timer is flagged and the key now names the new one. The key passed here lives
        // inside the timer being erased, and the copy's shared pointer keeps it valid during the
        // call.
        if (!impl_->advance(*timer, scaled, target) && !timer->removed) unschedule(timer->key, target);
    }
}

}  // namespace engine
