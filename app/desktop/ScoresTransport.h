#pragma once
// How the scores client's requests travel: on the desktop a thread of its own through libcurl,
// in the page the browser's fetch. Either way a request's result is handed to the main thread,
// where all of the client's state lives, and never after the transport is gone.
#include <functional>
#include <memory>

#include "app/desktop/HttpClient.h"

namespace app::desktop {

class ScoresTransport {
public:
    using Done = std::function<void(const HttpResponse&)>;
    virtual ~ScoresTransport() = default;
    /// Starts the request without waiting for it; `done` runs on the main thread, from pump() or
    /// (in the page) from the browser's event loop.
    virtual void start(HttpRequest request, Done done) = 0;
    /// Runs the results handed over since the last call (main thread).
    virtual void pump() = 0;
    /// False where the main thread cannot wait for an answer (the page, whose answers come only
    /// once the running call has returned to the browser).
    virtual bool canWait() const { return true; }
};

/// This build's transport: the page's fetch or the desktop's thread.
std::unique_ptr<ScoresTransport> makeScoresTransport(const HttpTimeouts& timeouts);

}  // namespace app::desktop
