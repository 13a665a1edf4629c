// The scores service's parsers through its API: the request line's path and query, the JSON
// bodies, the display name and the record the replay reads, on an in-memory store. The first byte
// picks the content type and whether the request carries the player's secret; then
// "METHOD TARGET\n" and the body.
#include "server/Api.h"
#include "server/Log.h"
#include "server/ReplayVerifier.h"
#include "server/Secrets.h"
#include "server/SqlStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kSecret = "fuzz-secret";

struct Service {
    std::unique_ptr<scores::SqlStore> store = scores::openStore(":memory:", 1);
    scores::ManualClock clock{1'798'761'600'000};
    scores::ReplayVerifier verifier;
    scores::NameRules names = scores::NameRules::fromFonts(
        {TALLOWBRINE_SOURCE_DIR "/assets/fonts/NunitoSans-Bold.ttf", TALLOWBRINE_SOURCE_DIR "/assets/fonts/NunitoSans-Regular.ttf"});
    std::unique_ptr<scores::Api> api;

    Service() {
        scores::setLogQuiet(true);
        store->createPlayer("00000000000000aa", scores::sha256Hex(kSecret), "Fuzz", 0);
        // Games the fuzzer can submit to: a timed one long enough ago, a moves one on seed 1.
        for (int mode = 1; mode <= 3; ++mode) {
            scores::GameRow g;
            g.id = "g" + std::to_string(mode);
            g.playerId = "00000000000000aa";
            g.mode = mode;
            g.seed = 1;
            g.expiresMs = 1;
            store->createGame(g);
        }
        scores::ApiConfig config;
        config.perAddressPerMinute = 0;
        config.perPlayerPerMinute = 0;
        config.corsOrigins = {"https://play.example"};
        api = std::make_unique<scores::Api>(*store, verifier, clock, names, config);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Service service;
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t newline = text.find('\n');
    const std::string line = text.substr(0, newline);
    const size_t space = line.find(' ');
    scores::ApiRequest request;
    request.method = line.substr(0, space);
    request.target = space == std::string::npos ? "/" : line.substr(space + 1);
    request.body = newline == std::string::npos ? "" : text.substr(newline + 1);
    request.contentType = (flags & 1) ? "application/json" : "text/plain";
    if (flags & 2) request.authorization = std::string("Bearer ") + kSecret;
    if (flags & 4) request.origin = "https://play.example";
    request.remote = "127.0.0.1";
    const scores::ApiResponse response = service.api->handle(request);
    // Every answer is a status the API gives, and a refusal says why.
    if (response.status < 200 || response.status > 599 || response.status == 500) {
        std::fprintf(stderr, "fuzz: status %d: %s\n", response.status, response.body.c_str());
        std::abort();
    }
    if (response.status >= 400 && response.error.empty()) {
        std::fprintf(stderr, "fuzz: a refusal without its reason\n");
        std::abort();
    }
    return 0;
}
