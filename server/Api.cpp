/*
 * Answers the score service's HTTP requests. handle settles CORS preflights itself and sends
 * everything else through route, turning exceptions into error replies so that they still pass the
 * CORS step at the end. route picks an endpoint by path first and method second, so a known path
 * with the wrong method gets 405 rather than 404. authenticate turns a bearer secret into a
 * player. Requests are limited per address in route and per player in authenticate.
 */
#include "server/Api.h"

#include "server/ApiReplies.h"
#include "server/Database.h"
#include "server/Log.h"
#include "server/Secrets.h"

#include <algorithm>

namespace scores {
namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "/v1/games/abc" split at its slashes; the query apart.
std::vector<std::string> pathParts(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 1;
    // For "/v1/games/abc" (size 13) the slashes at 3 and 9 give "v1" and "games"; then find
    // returns npos, min caps it at 13, "abc" is taken and start becomes 14, ending the loop. The
    // <= matters for a trailing slash: "/v1/games/" yields an empty third part instead of looking
    // like "/v1/games".
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

void addCors(ApiResponse& r, const std::string& origin) {
    r.headers.emplace_back("Access-Control-Allow-Origin", origin);
    // Browsers hide Retry-After from cross-origin scripts unless it is listed here.
    r.headers.emplace_back("Access-Control-Expose-Headers", "Retry-After");
    // The allowed origin echoes the caller's, so a cache must not serve one origin's reply to
    // another.
    r.headers.emplace_back("Vary", "Origin");
}

} // namespace

// Returns 0 for an unknown name; the match is exact, including case. The numbers must stay in step
// with modeName.
int modeNumber(std::string_view name) {
    if (name == "endless") return 1;
    if (name == "moves") return 2;
    if (name == "timed") return 3;
    return 0;
}

const char* modeName(int mode) {
    switch (mode) {
    case 1: return "endless";
    case 2: return "moves";
    case 3: return "timed";
    default: return "";
    }
}

// The limiters read config_, not the parameter, which has been moved from by then; config_ must
// therefore stay declared before them in the class. Their second argument is a quarter of the rate
// in integer division, but at least 1: 60 gives 15, 3 gives 0 and is raised to 1.
Api::Api(Store& store, const RecordVerifier& verifier, const Clock& clock, const NameRules& names, ApiConfig config)
    : store_(store),
      verifier_(verifier),
      clock_(clock),
      names_(names),
      config_(std::move(config)),
      byAddress_(config_.perAddressPerMinute, std::max(1, config_.perAddressPerMinute / 4)),
      byPlayer_(config_.perPlayerPerMinute, std::max(1, config_.perPlayerPerMinute / 4)) {}

ApiResponse Api::handle(const ApiRequest& request) {
    const bool allowedOrigin = !request.origin.empty() &&
        std::find(config_.corsOrigins.begin(), config_.corsOrigins.end(), request.origin) != config_.corsOrigins.end();
    ApiResponse response;
    if (request.method == "OPTIONS") {
        if (!allowedOrigin) return refusal(403, "origin not allowed");
        response.status = 204;
        response.headers = {{"Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS"},
                            {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
                            {"Access-Control-Max-Age", "600"}};
    } else {
        try {
            response = route(request);
        } catch (const StoreError& e) {
            // The exception's text goes to the log only; the client gets a fixed message.
            logLine(LogLevel::Error, "store failed", {{"detail", std::string_view(e.what())}});
            response = retryLater(503, "the store is unavailable", 5);
        } catch (const std::exception& e) {
            logLine(LogLevel::Error, "request failed", {{"detail", std::string_view(e.what())}});
            response = refusal(500, "internal error");
        }
    }
    // Done last because assigning route's result replaces the whole response, headers included.
    if (allowedOrigin) addCors(response, request.origin);
    return response;
}

ApiResponse Api::route(const ApiRequest& request) {
    const std::string_view target = request.target;
    const size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    // Without a '?' q is npos, and q + 1 would wrap to 0 and make the whole target the query,
    // hence the explicit test.
    const std::string query(q == std::string_view::npos ? std::string_view() : target.substr(q + 1));
    const auto& m = request.method;

    // Answered ahead of the address limiter, so health probes neither use up an allowance nor get
    // refused by it.
    if (path == "/healthz") {
        if (m != "GET") return refusal(405, "method not allowed");
        return jsonReply(200, [&](JsonWriter& w) {
            w.Key("status");
            w.String("ok");
            w.Key("store");
            writeString(w, store_.kind());
        });
    }
    if (!startsWith(path, "/v1/")) return refusal(404, "no such resource");
    // take yields a waiting time when the request is over the limit and nothing when it may
    // proceed.
    if (auto wait = byAddress_.take(request.remote, clock_.nowMs()))
        return retryLater(429, "too many requests from this address", *wait);

    const auto parts = pathParts(path);  // "v1", ...
    if (parts.size() == 2 && parts[1] == "games") {
        if (m != "POST") return refusal(405, "method not allowed");
        return createGame(request);
    }
    // The third part is empty for "/v1/games/", which falls through to the 404 below.
    if (parts.size() == 3 && parts[1] == "games" && !parts[2].empty()) {
        if (m != "POST") return refusal(405, "method not allowed");
        return submitGame(request, parts[2]);
    }
    if (parts.size() == 3 && parts[1] == "boards") {
        if (m != "GET") return refusal(405, "method not allowed");
        return board(request, parts[2], query);
    }
    if (parts.size() == 3 && parts[1] == "players") {
        if (m != "PUT") return refusal(405, "method not allowed");
        return renamePlayer(request, parts[2]);
    }
    return refusal(404, "no such resource");
}

// Holds either the player or a refusal ready to be sent, so the caller must check which one it
// got.
std::variant<std::string, ApiResponse> Api::authenticate(const ApiRequest& request) {
    constexpr std::string_view kBearer = "Bearer ";
    if (request.authorization.empty()) return refusal(401, "no bearer secret");
    if (!startsWith(request.authorization, kBearer) || request.authorization.size() > 200)
        return refusal(401, "the Authorization header is not a bearer secret");
    // The store is asked with the SHA-256 of the secret, not the secret itself.
    const auto player = store_.playerForSecret(sha256Hex(std::string_view(request.authorization).substr(kBearer.size())));
    if (!player) return refusal(401, "unknown secret");
    // The limiter is keyed by player, so it can be charged only after the lookup.
    if (auto wait = byPlayer_.take(*player, clock_.nowMs()))
        return retryLater(429, "too many requests from this player", *wait);
    return *player;
}

} // namespace scores
