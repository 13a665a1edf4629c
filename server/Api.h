#pragma once
// The service's API under /v1 as a plain function from a request to a response: no sockets, so
// tests and the fuzzer call it directly and the HTTP server only carries bytes.
#include "server/Clock.h"
#include "server/DisplayName.h"
#include "server/RateLimiter.h"
#include "server/Store.h"
#include "server/Verifier.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace scores {

struct ApiRequest {
    std::string method;
    std::string target;  // path and query
    std::string contentType;
    std::string authorization;
    std::string origin;
    std::string remote;  // the peer's address, for its rate limit
    std::string body;
};

struct ApiResponse {
    int status = 200;
    std::string body;  // JSON, or empty
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error;  // the refusal's reason, for the log line
};

struct ApiConfig {
    int boardSize = 20;
    int aroundCount = 5;
    int64_t ticketLifetimeMs = 24 * 3600 * 1000LL;
    int timedGameSeconds = 150;
    std::vector<std::string> corsOrigins;
    int perAddressPerMinute = 600;
    int perPlayerPerMinute = 120;
};

class Api {
public:
    Api(Store& store, const RecordVerifier& verifier, const Clock& clock, const NameRules& names, ApiConfig config);
    ApiResponse handle(const ApiRequest& request);

private:
    ApiResponse route(const ApiRequest& request);
    ApiResponse createGame(const ApiRequest& request);
    ApiResponse submitGame(const ApiRequest& request, const std::string& gameId);
    ApiResponse board(const ApiRequest& request, const std::string& mode, const std::string& query);
    ApiResponse renamePlayer(const ApiRequest& request, const std::string& playerId);
    /// The player whose bearer secret the request carries; a 401 or 429 response otherwise.
    std::variant<std::string, ApiResponse> authenticate(const ApiRequest& request);

    Store& store_;
    const RecordVerifier& verifier_;
    const Clock& clock_;
    const NameRules& names_;
    ApiConfig config_;
    RateLimiter byAddress_;
    RateLimiter byPlayer_;
};

/// "endless" → 1, "moves" → 2, "timed" → 3; 0 for anything else.
int modeNumber(std::string_view name);
const char* modeName(int mode);

} // namespace scores
