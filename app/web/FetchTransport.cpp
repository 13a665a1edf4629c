// The page's transport for the scores client: the browser's fetch, which never holds up a frame.
// Its answers come from the browser's event loop, which is the page's main thread.
#include <emscripten.h>

#include <map>
#include <string>
#include <vector>

#include "app/desktop/DesktopPlatform.h"
#include "app/desktop/ScoresTransport.h"

// Starts one request; its answer calls tallowbrine_fetch_done, which takes the texts at once.
// No redirect is followed (it could carry the bearer secret elsewhere), no cookie is sent.
EM_JS(void, tallowbrine_js_fetch, (int id, const char* method, const char* url, const char* body, const char* bearer, int timeoutMs), {
    const answers = Module.tallowbrineFetchAnswers || (Module.tallowbrineFetchAnswers = {});
    const text = UTF8ToString(body);
    const secret = UTF8ToString(bearer);
    const headers = {'Accept': 'application/json'};
    if (text) headers['Content-Type'] = 'application/json';
    if (secret) headers['Authorization'] = 'Bearer ' + secret;
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), timeoutMs);
    const answer = (status, bodyText, error) => {
        clearTimeout(timer);
        answers[id] = {body: bodyText, error: error};
        try {
            _tallowbrine_fetch_done(id, status, lengthBytesUTF8(bodyText), lengthBytesUTF8(error));
        } finally {
            delete answers[id];
        }
    };
    const init = {method: UTF8ToString(method), headers: headers, signal: controller.signal, redirect: 'error',
                  credentials: 'omit', cache: 'no-store'};
    if (text) init.body = text;
    fetch(UTF8ToString(url), init)
        .then((response) => response.text().then((t) => answer(response.status, t, "")))
        .catch((e) => answer(0, "", controller.signal.aborted ? 'timed out' : String(e && e.message || e)));
});

EM_JS(void, tallowbrine_js_fetch_take, (int id, char* body, int bodySize, char* error, int errorSize), {
    const entry = (Module.tallowbrineFetchAnswers || {})[id];
    if (!entry) return;
    stringToUTF8(entry.body, body, bodySize);
    stringToUTF8(entry.error, error, errorSize);
});

namespace app::desktop {
namespace {

// A scores answer is a small JSON object; anything far bigger is not one.
constexpr int kMaxBodyBytes = 4 * 1024 * 1024;

class FetchTransport;
// The requests in flight by id; a transport gone takes its own out, so a late answer finds none.
std::map<int, std::pair<FetchTransport*, ScoresTransport::Done>>& inFlight() {
    static std::map<int, std::pair<FetchTransport*, ScoresTransport::Done>> requests;
    return requests;
}
int g_nextId = 1;

class FetchTransport final : public ScoresTransport {
public:
    explicit FetchTransport(const HttpTimeouts& timeouts) : timeouts_(timeouts) {}
    ~FetchTransport() override {
        auto& requests = inFlight();
        for (auto it = requests.begin(); it != requests.end();)
            it = it->second.first == this ? requests.erase(it) : std::next(it);
    }
    void start(HttpRequest request, Done done) override {
        const int id = g_nextId++;
        inFlight()[id] = {this, std::move(done)};
        tallowbrine_js_fetch(id, request.method.c_str(), request.url.c_str(), request.body.c_str(), request.bearer.c_str(),
                             static_cast<int>(timeouts_.totalMs));
    }
    // Answers run as they come; nothing waits to be handed over.
    void pump() override {}
    bool canWait() const override { return false; }

private:
    HttpTimeouts timeouts_;
};

}  // namespace

std::unique_ptr<ScoresTransport> makeScoresTransport(const HttpTimeouts& timeouts) {
    return std::make_unique<FetchTransport>(timeouts);
}

}  // namespace app::desktop

extern "C" EMSCRIPTEN_KEEPALIVE void tallowbrine_fetch_done(int id, int status, int bodyBytes, int errorBytes) {
    using app::desktop::HttpResponse;
    auto& requests = app::desktop::inFlight();
    const auto it = requests.find(id);
    if (it == requests.end()) return;
    auto done = std::move(it->second.second);
    requests.erase(it);
    HttpResponse response;
    if (bodyBytes > app::desktop::kMaxBodyBytes) {
        response.error = "the answer is too big";
    } else {
        std::vector<char> body(static_cast<size_t>(bodyBytes) + 1), error(static_cast<size_t>(errorBytes) + 1);
        tallowbrine_js_fetch_take(id, body.data(), static_cast<int>(body.size()), error.data(), static_cast<int>(error.size()));
        response.status = status;
        response.body.assign(body.data(), static_cast<size_t>(bodyBytes));
        response.error.assign(error.data(), static_cast<size_t>(errorBytes));
    }
    done(response);
}

// The page is online again: the games still waiting are sent, missing tickets asked for.
extern "C" EMSCRIPTEN_KEEPALIVE void tallowbrine_scores_online() {
    if (auto* platform = app::desktop::DesktopPlatform::installed())
        if (auto* scores = platform->scores()) scores->reconnect();
}
