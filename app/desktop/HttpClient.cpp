/*
 * Runs one blocking HTTP request on a fresh libcurl handle and turns the outcome into an
 * HttpResponse. While the transfer runs, libcurl calls back into two small functions that share
 * one Transfer: one gathers the body up to a size limit, the other watches the caller's cancel
 * flag. Either can stop the transfer, which then ends like a timeout or a lost connection, with
 * status 0 and a reason. The browser build gets a stub that answers the same way without sending
 * anything.
 */
#include "app/desktop/HttpClient.h"

#ifdef __EMSCRIPTEN__
// The page talks to the service with its own fetch; this build never has a desktop client.
namespace app::desktop {
HttpResponse performHttp(const HttpRequest&, const HttpTimeouts&, const std::atomic<bool>&) {
    return {0, {}, "the page's build has no desktop HTTP client"};
}
}  // namespace app::desktop
#else
#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace app::desktop {
namespace {

// A scores answer is a small JSON object; anything far bigger is not one.
constexpr size_t kMaxBodyBytes = 4 * 1024 * 1024;

// Lives on performHttp's stack. The callbacks may hold a plain pointer to it because
// curl_easy_perform returns only when the transfer is over.
struct Transfer {
    std::string body;
    bool tooBig = false;
    const std::atomic<bool>* cancel = nullptr;
};

// Returning fewer bytes than were offered makes libcurl end the transfer with an error. With
// 4,194,000 bytes held, a chunk of 400 would pass the limit of 4,194,304, so it is refused whole.
size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + bytes > kMaxBodyBytes) {
        transfer->tooBig = true;
        return 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpResponse performHttp(const HttpRequest& request, const HttpTimeouts& timeouts, const std::atomic<bool>& cancel) {
    initialiseOnce();
    HttpResponse response;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        response.error = "libcurl could not start a request";
        return response;
    }
    struct curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    if (!request.body.empty()) headers = curl_slist_append(headers, "Content-Type: application/json");
    const std::string authorization = "Authorization: Bearer " + request.bearer;
    if (!request.bearer.empty()) headers = curl_slist_append(headers, authorization.c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);

    Transfer transfer;
    transfer.cancel = &cancel;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "POST" || request.method == "PUT") {
        // libcurl keeps this pointer and does not copy the body, so the request must stay
        // unchanged until the transfer ends.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    // Only the service's own scheme; a redirect could carry the bearer secret elsewhere.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeouts.totalMs);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this line onProgress would never run and cancel
    // would have no effect.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode result = curl_easy_perform(c);
    // An HTTP error such as 404 still counts as CURLE_OK here and goes back with its status and
    // body.
    if (result != CURLE_OK) {
        response.error = transfer.tooBig ? "the answer is too big" : curl_easy_strerror(result);
        return response;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    response.body = std::move(transfer.body);
    return response;
}

}  // namespace app::desktop
#endif
