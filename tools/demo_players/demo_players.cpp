// Fills a scores service with a few named players' games, played by the plain model's bot, so the
// leaderboard has something to show: for the README's pictures and for a host trying a service.
//   demo_players URL [PLAYERS]      (e.g. http://127.0.0.1:8080 6)
#include <rapidjson/document.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/desktop/HttpClient.h"
#include "game/model/Game.h"
#include "game/model/PlainPlayer.h"
#include "game/model/Record.h"

namespace {

using app::desktop::HttpRequest;
using app::desktop::HttpResponse;

constexpr const char* kNames[] = {"Marisol", "Tobiah", "Quill", "Anouk", "Bram", "Zoë", "Ilse", "Caspian"};
constexpr int kMaxPlayers = sizeof(kNames) / sizeof(kNames[0]);

HttpResponse call(const std::string& method, const std::string& url, const std::string& body, const std::string& secret) {
    const std::atomic<bool> never{false};
    return app::desktop::performHttp(HttpRequest{method, url, body, secret}, {}, never);
}

std::string member(const rapidjson::Document& doc, const char* name) {
    const auto it = doc.FindMember(name);
    return it != doc.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

// One player: a moves game and a timed one on fresh tickets, then the name. False with a line
// on stderr when the service refuses something.
bool playAs(const std::string& base, int index) {
    std::string secret, player;
    for (const auto& [mode, key] : {std::pair{model::kModeMoves, "moves"}, std::pair{model::kModeTimed, "timed"}}) {
        const HttpResponse ticket = call("POST", base + "/v1/games", std::string("{\"mode\":\"") + key + "\"}", secret);
        rapidjson::Document doc;
        doc.Parse(ticket.body.c_str());
        if (ticket.status != 201 || !doc.IsObject() || !doc.HasMember("seed") || !doc["seed"].IsUint()) {
            std::fprintf(stderr, "demo_players: no ticket (%d %s)\n", ticket.status, ticket.error.c_str());
            return false;
        }
        if (secret.empty()) {
            secret = member(doc, "secret");
            player = member(doc, "player");
        }
        const model::Record record = model::playGame(mode, doc["seed"].GetUint(), static_cast<uint32_t>(index * 7 + mode));
        HttpResponse sent;
        // A service on the wall clock takes a timed game once its 150 seconds could have passed.
        for (int wait = 0; wait < 200; ++wait) {
            sent = call("POST", base + "/v1/games/" + member(doc, "id"), model::writeRecord(record), secret);
            if (sent.status != 425) break;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        if (sent.status != 200) {
            std::fprintf(stderr, "demo_players: a game is refused (%d %s)\n", sent.status, sent.body.c_str());
            return false;
        }
    }
    const std::string name = std::string("{\"name\":\"") + kNames[index] + "\"}";
    const HttpResponse renamed = call("PUT", base + "/v1/players/" + player, name, secret);
    if (renamed.status != 200) {
        std::fprintf(stderr, "demo_players: the name is refused (%d %s)\n", renamed.status, renamed.body.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: demo_players URL [PLAYERS]   (at most %d players)\n", kMaxPlayers);
        return 2;
    }
    const std::string base = argv[1];
    const int players = argc == 3 ? std::atoi(argv[2]) : 6;
    if (players < 1 || players > kMaxPlayers) {
        std::fprintf(stderr, "demo_players: PLAYERS is from 1 to %d\n", kMaxPlayers);
        return 2;
    }
    for (int i = 0; i < players; ++i)
        if (!playAs(base, i)) return 1;
    std::printf("demo_players: %d players, each with a moves and a timed game\n", players);
    return 0;
}
