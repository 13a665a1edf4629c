// The desktop's transport: one request at a time on a thread of its own, its results handed to
// the main thread as a platform hands the game its callbacks.
#ifndef __EMSCRIPTEN__
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "app/desktop/ScoresTransport.h"
#include "engine/Director.h"

namespace app::desktop {
namespace {

// `jobsMutex_` guards the queue going to the worker, and the mailbox's own mutex the results
// coming back. Neither is held while a request or a callback runs, and the two are never held
// together.
class ThreadTransport final : public ScoresTransport {
public:
    explicit ThreadTransport(const HttpTimeouts& timeouts) : timeouts_(timeouts), mailbox_(std::make_shared<Mailbox>()) {
        mailbox_->owner = this;
        // Started last, once everything the worker reads is in place.
        worker_ = std::thread([this] { workerLoop(); });
    }
    ~ThreadTransport() override {
        {
            // Set under the lock, or the worker could test the flag, miss the notify and sleep on,
            // leaving join() to wait forever.
            std::lock_guard<std::mutex> lock(jobsMutex_);
            stopping_ = true;
        }
        jobsReady_.notify_all();
        // Jobs still queued are dropped, and results not yet pumped never run.
        if (worker_.joinable()) worker_.join();
        std::lock_guard<std::mutex> lock(mailbox_->mutex);
        mailbox_->owner = nullptr;
    }

    void start(HttpRequest request, Done done) override {
        {
            std::lock_guard<std::mutex> lock(jobsMutex_);
            jobs_.push_back({std::move(request), std::move(done)});
        }
        jobsReady_.notify_one();
    }

    void pump() override {
        std::vector<std::function<void()>> results;
        {
            // Swapped out under the lock and run without it, so a callback may call start() or
            // pump() itself; results arriving meanwhile wait for the next pump.
            std::lock_guard<std::mutex> lock(mailbox_->mutex);
            results.swap(mailbox_->results);
        }
        for (auto& result : results) result();
    }

private:
    struct Job {
        HttpRequest request;
        Done done;
    };
    struct Mailbox {
        std::mutex mutex;
        std::vector<std::function<void()>> results;
        // Main thread only; null once the transport is gone, so a late wake-up does nothing.
        ThreadTransport* owner = nullptr;
    };

    void workerLoop() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(jobsMutex_);
                jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            HttpResponse response = performHttp(job.request, timeouts_, stopping_);
            {
                std::lock_guard<std::mutex> lock(mailbox_->mutex);
                // Stored before the wake-up is posted, so the wake-up finds it. If two results
                // land before the first wake-up runs, that one runs both and the second finds the
                // list empty.
                mailbox_->results.push_back(
                    [done = std::move(job.done), response = std::move(response)] { done(response); });
            }
            // Without a Director the result waits in the mailbox until pump() is called.
            if (engine::Director* director = engine::Director::getInstanceIfExists())
                director->performInMainThread([box = std::weak_ptr<Mailbox>(mailbox_)] {
                    const auto mailbox = box.lock();
                    if (mailbox && mailbox->owner) mailbox->owner->pump();
                });
        }
    }

    HttpTimeouts timeouts_;
    std::shared_ptr<Mailbox> mailbox_;
    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    // Atomic because performHttp is handed it while no lock is held.
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace

std::unique_ptr<ScoresTransport> makeScoresTransport(const HttpTimeouts& timeouts) {
    return std::make_unique<ThreadTransport>(timeouts);
}

}  // namespace app::desktop
#endif
