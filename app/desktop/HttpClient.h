#pragma once
// One HTTP request at a time through libcurl, bounded by wall-clock timeouts (game time in a
// headless run passes far faster than the clock). Blocking: the scores client calls it from its
// own thread, never the main one.
#include <atomic>
#include <string>

namespace app::desktop {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    /// Sent as application/json when not empty.
    std::string body;
    /// The bearer secret; empty: no Authorization header.
    std::string bearer;
};

struct HttpResponse {
    /// 0: no answer (no connection, a timeout, a cancelled request); `error` says why.
    int status = 0;
    std::string body;
    std::string error;
};

struct HttpTimeouts {
    long connectMs = 5000;
    long totalMs = 10000;
};

/// Performs the request; `cancel` turning true aborts it (as no answer).
HttpResponse performHttp(const HttpRequest& request, const HttpTimeouts& timeouts, const std::atomic<bool>& cancel);

}  // namespace app::desktop
