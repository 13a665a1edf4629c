// Tickets and submissions: a game gets its seed from a ticket, and its score from our own replay.
#include "server/Api.h"

#include "server/ApiReplies.h"
#include "server/RequestBody.h"
#include "server/Secrets.h"

namespace scores {
namespace {

// Writes into the object jsonReply has already opened, which lets createGame add the new player's
// keys after these.
void writeTicket(JsonWriter& w, const GameRow& g) {
    w.Key("id");
    writeString(w, g.id);
    w.Key("seed");
    w.Uint(g.seed);
    w.Key("expires");
    writeString(w, rfc3339(g.expiresMs));
    w.Key("mode");
    w.String(modeName(g.mode));
    w.Key("daily");
    w.Bool(g.day.has_value());
}

// The boards a game counts on. Today's board of the moves mode is today's shared game alone; a
// game counts in the day and week it was ticketed, however late it is sent.
std::vector<BoardKey> boardsOf(const GameRow& g) {
    // A timed game ticketed on day 4 gets all time, week 1 and day 4; a moves game without a
    // shared day gets only the first two.
    std::vector<BoardKey> boards = {{g.mode, Period::All, 0}, {g.mode, Period::Week, weekOf(g.createdMs)}};
    if (g.mode == modeNumber("moves")) {
        if (g.day) boards.push_back({g.mode, Period::Day, *g.day});
    } else {
        boards.push_back({g.mode, Period::Day, dayOf(g.createdMs)});
    }
    return boards;
}

// The board a submission's rank is told on: the day's for today's game, else all time.
BoardKey rankBoard(const GameRow& g) {
    return g.day ? BoardKey{g.mode, Period::Day, *g.day} : BoardKey{g.mode, Period::All, 0};
}

} // namespace

// Hands out a ticket, creating a player first if the request carries no authorization. The body is
// checked before that, so a malformed request creates no player.
ApiResponse Api::createGame(const ApiRequest& request) {
    auto body = jsonBody(request);
    if (auto* refused = std::get_if<ApiResponse>(&body)) return std::move(*refused);
    const auto& doc = std::get<rapidjson::Document>(body);
    const auto mode = doc.FindMember("mode");
    if (mode == doc.MemberEnd() || !mode->value.IsString() || modeNumber(mode->value.GetString()) == 0)
        return refusal(400, "mode must be \"endless\", \"moves\" or \"timed\"");
    const auto dailyMember = doc.FindMember("daily");
    if (dailyMember != doc.MemberEnd() && !dailyMember->value.IsBool()) return refusal(400, "daily must be true or false");
    // A missing "daily" means false; a value of another type was refused above.
    const bool daily = dailyMember != doc.MemberEnd() && dailyMember->value.GetBool();
    if (daily && modeNumber(mode->value.GetString()) != modeNumber("moves"))
        return refusal(400, "only the moves mode has a daily game");

    const int64_t now = clock_.nowMs();
    std::string playerId, secret, name;
    // A request that does carry authorization must pass it: a refused secret ends here and does
    // not fall back to a new player.
    if (!request.authorization.empty()) {
        auto who = authenticate(request);
        if (auto* refused = std::get_if<ApiResponse>(&who)) return std::move(*refused);
        playerId = std::get<std::string>(who);
    } else {
        playerId = randomHex(8);
        // The store is given only the hash, so the reply to this request is where the client gets
        // the secret itself.
        secret = randomHex(32);
        // The number runs from 1000 to 9999: a random 12345 gives 1000 + 3345, so "Player 4345".
        name = "Player " + std::to_string(1000 + randomU32() % 9000);
        store_.createPlayer(playerId, sha256Hex(secret), name, now);
    }

    GameRow g;
    g.id = randomHex(16);
    g.playerId = playerId;
    g.mode = modeNumber(mode->value.GetString());
    g.createdMs = now;
    int status = 201;
    if (daily) {
        const int64_t day = dayOf(now);
        g.day = day;
        // The seed used is the one the store returns for the day, not the random number passed in.
        g.seed = store_.dailySeed(day, randomU32());
        // The ticket ends at the next UTC midnight: one for day 4 expires at 5 * 86,400,000 =
        // 432,000,000 ms.
        g.expiresMs = (day + 1) * kMsPerDay;
        // One ranked daily game a player: asking again gives the same ticket until it is played.
        if (!store_.createGame(g)) {
            auto existing = store_.dailyGame(playerId, day);
            if (!existing) return retryLater(503, "the store is unavailable", 1);
            if (existing->score) return refusal(409, "today's game is already played");
            // The whole row is replaced, so the reply carries the stored ticket's id and seed, not
            // those of the row just refused; 200 tells the client nothing new was made.
            g = *existing;
            status = 200;
        }
    } else {
        g.seed = randomU32();
        g.expiresMs = now + config_.ticketLifetimeMs;
        store_.createGame(g);
    }
    return jsonReply(status, [&](JsonWriter& w) {
        writeTicket(w, g);
        if (!secret.empty()) {
            w.Key("player");
            writeString(w, playerId);
            w.Key("secret");
            writeString(w, secret);
            w.Key("name");
            writeString(w, name);
        }
    });
}

// Scores a game at most once and answers a repeat of the same record from the stored score.
// Ownership is checked first, then an existing score, then the timing, the record's own fields and
// last the replay.
ApiResponse Api::submitGame(const ApiRequest& request, const std::string& gameId) {
    auto who = authenticate(request);
    if (auto* refused = std::get_if<ApiResponse>(&who)) return std::move(*refused);
    const std::string& playerId = std::get<std::string>(who);
    auto game = store_.game(gameId);
    if (!game) return refusal(404, "no such game");
    if (game->playerId != playerId) return refusal(403, "the game is another player's");
    if (!isJsonContentType(request.contentType)) return refusal(415, "the body must be application/json");

    // The hash covers the raw bytes, so a repeat must be identical: the same JSON with other
    // spacing counts as another record and gets 409.
    const std::string hash = sha256Hex(request.body);
    // Needs a row whose score is set, since it dereferences it; each of the three calls below
    // makes sure of that. The rank is asked for at each answer, so a repeat can show a different
    // one.
    const auto scored = [&](const GameRow& g) {
        if (!sameSecret(g.bodyHash, hash)) return refusal(409, "the game was already scored from another record");
        return jsonReply(200, [&](JsonWriter& w) {
            w.Key("score");
            w.Int(*g.score);
            w.Key("rank");
            w.Int64(store_.rankOf(rankBoard(g), *g.score));
        });
    };
    if (game->score) return scored(*game);

    const int64_t now = clock_.nowMs();
    const int64_t earliest = game->createdMs + config_.timedGameSeconds * 1000LL;
    if (game->mode == modeNumber("timed") && now < earliest)
        return retryLater(425, "a timed game cannot be over yet", static_cast<int>((earliest - now + 999) / 1000));

    auto body = jsonBody(request);
    if (auto* refused = std::get_if<ApiResponse>(&body)) return std::move(*refused);
    const auto& doc = std::get<rapidjson::Document>(body);
    const auto mode = doc.FindMember("mode");
    if (mode == doc.MemberEnd() || !mode->value.IsString() || mode->value.GetString() != std::string(modeName(game->mode)))
        return refusal(422, "the record's mode is not its ticket's");
    const auto seed = doc.FindMember("seed");
    // IsUint turns away negative, fractional and over-large numbers before GetUint reads the
    // value.
    if (seed == doc.MemberEnd() || !seed->value.IsUint() || seed->value.GetUint() != game->seed)
        return refusal(422, "the record's seed is not its ticket's");

    const Verdict verdict = verifier_.verify(request.body);
    if (!verdict.consistent) return refusal(422, "the record does not replay: " + verdict.error);
    // A resumed session starts from a board and score only the client vouches for.
    if (verdict.resumed) return refusal(422, "a resumed session cannot be proven: send a game from its start");
    // The score comes from what the verifier replayed, so its mode and seed must match the ticket
    // too, not just the fields read from the document above.
    if (verdict.mode != modeName(game->mode) || verdict.seed != game->seed)
        return refusal(422, "the record's replay is not of its ticket's game");

    // `now` is the time of submission, while boardsOf goes by the ticket's creation: a game
    // ticketed on day 4 and sent on day 5 still counts for day 4.
    ScoreWrite write{game->id, playerId, verdict.score, verdict.hintsUsed, hash, now, boardsOf(*game)};
    if (!store_.storeScore(write)) {
        // Another process stored it first: the same record is the same answer.
        game = store_.game(gameId);
        if (!game || !game->score) return retryLater(503, "the store is unavailable", 1);
        return scored(*game);
    }
    // The row was read before the score was stored, so both fields are filled in here for scored()
    // to use.
    game->score = verdict.score;
    game->bodyHash = hash;
    return scored(*game);
}

} // namespace scores
