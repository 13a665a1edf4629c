/*
 * Talks to the scores service over a transport and keeps what must outlast the run in the
 * key-value store. The constructor loads the secret and held tickets, sends what waits and asks
 * for missing tickets. takeTicket moves a ticket into playing_, recordFinished matches a finished
 * record to it, and the game stays queued in the store until onSent has a final answer. Requests
 * go through enqueue, and pump brings their results to the handlers. The marks in fetching_,
 * sending_, fetchingBoards_ and renaming_ stop a second request for the same thing while one is in
 * flight, so a handler clears its own first.
 */
#include "app/desktop/ScoresClient.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Quoted.h"
#include "engine/Platform.h"
#include "game/model/Game.h"
#include "game/model/Record.h"

namespace app::desktop {
namespace {

constexpr const char* kModule = "scores";
constexpr engine::JsonLimits kAnswerLimits{64 * 1024, 4};
// A ticket lives a day; one held longer than this is given up before a game starts on it.
constexpr int64_t kTicketKeepMs = 23 * 3600 * 1000LL;

// A mode that is none of the named ones reads as "timed", so takeTicket and fetchBoard check
// isValidMode before they get here.
const char* modeName(int mode) {
    switch (mode) {
    case model::kModeEndless: return "endless";
    case model::kModeMoves: return "moves";
    default: return "timed";
    }
}

// Sent again later: the service did not answer, failed, or asked us to wait.
bool worthRetrying(int status) { return status == 0 || status >= 500 || status == 425 || status == 429; }

// Ids go into request paths; the service's are letters, digits, '-' and '_'.
bool plainId(const std::string& id) {
    return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Null for a missing member and also for a value that is no object, so callers need not check the
// answer first. The pointer reaches into the document, which must outlive it.
const rapidjson::Value* memberOf(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string stringMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = memberOf(object, name);
    return value && value->IsString() ? std::string(value->GetString(), value->GetStringLength()) : std::string();
}

// The answer's JSON object; a body that is not one reads as an empty value.
rapidjson::Document answerOf(const HttpResponse& response) {
    rapidjson::Document doc;
    if (!engine::readJson(response.body, doc, kAnswerLimits, nullptr) || !doc.IsObject()) doc.SetNull();
    return doc;
}

// For the log: status 403 with the body {"error":"too long"} reads "status 403: too long"; without
// such a member just the status is given.
std::string describe(const HttpResponse& response) {
    if (response.status == 0) return "no answer (" + response.error + ")";
    std::string text = "status " + std::to_string(response.status);
    const std::string error = stringMember(answerOf(response), "error");
    if (!error.empty()) text += ": " + error;
    return text;
}

}  // namespace

bool isScoresUrl(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::string prefix = scheme;
        if (url.rfind(prefix, 0) == 0 && url.size() > prefix.size() && url[prefix.size()] != '/') return true;
    }
    return false;
}

std::string scoresServiceUrl(const std::string& option) {
#ifdef __EMSCRIPTEN__
    // The page has no environment: its script passes the address its config.json names.
    const char* fromEnv = nullptr;
#else
    const char* fromEnv = std::getenv("TALLOWBRINE_SCORES");
#endif
    // A given option wins even when it turns out not to be an address: it is refused below, and
    // the environment is not tried in its place.
    const std::string url = !option.empty() ? option : fromEnv ? fromEnv : "";
    if (url.empty() || isScoresUrl(url)) return url;
    engine::logError(kModule, "the scores service " + engine::quoted(url) + " is not an http(s) address; playing locally");
    return {};
}

ScoresClient::ScoresClient(std::string baseUrl, HttpTimeouts timeouts)
    : ScoresClient(std::move(baseUrl), makeScoresTransport(timeouts)) {}

ScoresClient::ScoresClient(std::string baseUrl, std::unique_ptr<ScoresTransport> transport)
    : baseUrl_(std::move(baseUrl)), transport_(std::move(transport)) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    secret_ = engine::KeyValueStore::getInstance()->getStringForKey(kScoresSecretKey, "");
    // Read before the fetches below, because fetchTicket asks nothing for a mode whose slot is
    // already filled.
    if (hasCredentials()) tickets_ = readHeldTickets();
    sendPending();
    sendName();
    if (hasCredentials()) {
        for (int mode = model::kModeEndless; mode <= model::kModeTimed; ++mode) fetchTicket(mode);
    } else {
        // The first ticket makes this device's player; the others wait for its secret.
        fetchTicket(model::kModeMoves);
    }
}

// The callbacks handed to the transport capture this, so it goes while the other members still
// stand.
ScoresClient::~ScoresClient() { transport_.reset(); }

// Paths start with a slash and the constructor took trailing ones off baseUrl_, so the two join
// with exactly one.
std::string ScoresClient::url(const std::string& path) const { return baseUrl_ + path; }

void ScoresClient::enqueue(HttpRequest request, std::function<void(const HttpResponse&)> done) {
    ++outstanding_;
    transport_->start(std::move(request), [this, done = std::move(done)](const HttpResponse& response) {
        // The count falls after done has run: a request started inside done takes it from 1 to 2
        // and then back to 1, so idle() does not turn true between a request and its follow-up.
        done(response);
        --outstanding_;
    });
}

void ScoresClient::pump() { transport_->pump(); }

bool ScoresClient::idle() const { return outstanding_ == 0; }

bool ScoresClient::waitUntilIdle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Pumped before the first check, so results already waiting are taken in even with a
        // timeout of zero.
        pump();
        if (idle()) return true;
        if (!transport_->canWait() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<uint32_t> ScoresClient::takeTicket(int mode) {
    // A result that came before the engine could be woken for it is taken in first.
    pump();
    if (!model::isValidMode(mode)) return std::nullopt;
    // The slot is emptied and the store written before the age is checked, so a ticket, fresh or
    // stale, is not handed out again at the next start. The empty slot is also what lets
    // fetchTicket below ask for a new one.
    std::optional<HeldTicket> ticket = std::exchange(tickets_[mode], std::nullopt);
    if (ticket) writeHeldTickets(tickets_);
    // A ticket fetched 22 hours ago still starts a ranked game; one fetched 23 hours and a
    // millisecond ago is dropped, and the game runs unranked.
    if (ticket && engine::Platform::currentTimeMillis() - ticket->fetchedMs > kTicketKeepMs) ticket.reset();
    fetchTicket(mode);
    lastUnranked_[mode] = !ticket;
    if (!ticket) {
        engine::logInfo(kModule, std::string("no ticket on hand for a ") + modeName(mode) + " game; it is not ranked");
        return std::nullopt;
    }
    playing_.push_back(Ticket{ticket->id, ticket->seed, mode, false});
    return ticket->seed;
}

void ScoresClient::fetchTicket(int mode) {
    // One request per mode at a time, and none while a ticket is held, so callers may ask without
    // checking.
    if (fetching_[mode] || tickets_[mode]) return;
    fetching_[mode] = true;
    HttpRequest request{"POST", url("/v1/games"), std::string("{\"mode\":\"") + modeName(mode) + "\"}", secret_};
    enqueue(std::move(request), [this, mode](const HttpResponse& response) { onTicket(mode, response); });
}

void ScoresClient::onTicket(int mode, const HttpResponse& response) {
    // Cleared first, or the new request after a 401 would be turned away by fetchTicket's own
    // check.
    fetching_[mode] = false;
    const rapidjson::Document doc = answerOf(response);
    if (response.status == 401 && hasCredentials()) {
        // The service no longer knows our secret (its store was reset): start as a new player.
        engine::logError(kModule, "the service does not know this player any more; asking to be a new one");
        // With the secret empty, the next ticket is handled as a first one below and stores a new
        // player. The held tickets of every mode go too, as they were given to the old player.
        secret_.clear();
        tickets_ = {};
        writeHeldTickets(tickets_);
        fetchTicket(mode);
        return;
    }
    const rapidjson::Value* seed = memberOf(doc, "seed");
    const std::string id = stringMember(doc, "id");
    // IsUint keeps out negative seeds and those over 32 bits, and plainId an id that could not go
    // into the path of send later.
    if (response.status != 201 || !seed || !seed->IsUint() || !plainId(id)) {
        engine::logError(kModule, std::string("no ticket for the ") + modeName(mode) + " mode: " +
                                      (response.status == 201 ? "the answer is not a ticket" : describe(response)));
        return;
    }
    if (!hasCredentials()) {
        const std::string secret = stringMember(doc, "secret");
        const std::string player = stringMember(doc, "player");
        if (secret.empty() || player.empty()) {
            engine::logError(kModule, "the first ticket came without a player; it is not used");
            return;
        }
        // The order matters: sendName reads the player id from the store and needs secret_, and
        // the fetches for the other modes copy secret_ into their requests. Started any sooner,
        // they would go out without it.
        engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
        store->setStringForKey(kScoresPlayerKey, player);
        store->setStringForKey(kScoresSecretKey, secret);
        store->setStringForKey(kScoresNameKey, stringMember(doc, "name"));
        if (!store->flush()) engine::logError(kModule, "the player is not stored: " + store->lastWriteError());
        secret_ = secret;
        sendName();
        for (int other = model::kModeEndless; other <= model::kModeTimed; ++other)
            if (other != mode) fetchTicket(other);
    }
    tickets_[mode] = HeldTicket{id, seed->GetUint(), engine::Platform::currentTimeMillis()};
    writeHeldTickets(tickets_);
}

namespace {

// Whole days since the epoch: 86,399,999 ms is day 0 and 86,400,000 ms is day 1, so the day
// changes at midnight UTC.
int64_t utcDay(int64_t ms) { return ms / (24 * 3600 * 1000LL); }

// Today's seed, when this device was given today's game.
std::optional<uint32_t> heldDailySeed() {
    const std::string held = engine::KeyValueStore::getInstance()->getStringForKey(kScoresDailyKey, "");
    long long day = 0;
    unsigned long seed = 0;
    char extra = 0;
    // The %c catches trailing text: "20000 77" converts two fields and is taken, while "20000 77x"
    // converts three and is refused.
    if (std::sscanf(held.c_str(), "%lld %lu%c", &day, &seed, &extra) != 2 || seed > UINT32_MAX) return std::nullopt;
    if (day != utcDay(engine::Platform::currentTimeMillis())) return std::nullopt;
    return static_cast<uint32_t>(seed);
}

}  // namespace

void ScoresClient::requestDailyGame(std::function<void(uint32_t)> ready) {
    HttpRequest request{"POST", url("/v1/games"), R"({"mode":"moves","daily":true})", secret_};
    enqueue(std::move(request), [this, ready = std::move(ready)](const HttpResponse& response) {
        // No ticket is added to playing_ on this path, which is what keeps the replay from being
        // sent. Without a stored seed for today, ready does not run at all.
        if (response.status == 409) {
            const std::optional<uint32_t> seed = heldDailySeed();
            if (!seed) {
                engine::logInfo(kModule, "today's game is already played, not on this device");
                return;
            }
            engine::logInfo(kModule, "today's game is already played; this try is not ranked");
            ready(*seed);
            return;
        }
        const rapidjson::Document doc = answerOf(response);
        const rapidjson::Value* seed = memberOf(doc, "seed");
        const std::string id = stringMember(doc, "id");
        if ((response.status != 200 && response.status != 201) || !seed || !seed->IsUint() || !plainId(id)) {
            engine::logError(kModule, "no game of today: " + describe(response));
            return;
        }
        engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
        // Written as the day, a space and the seed, the form heldDailySeed reads back; the
        // device's own clock gives the day both times.
        store->setStringForKey(kScoresDailyKey, std::to_string(utcDay(engine::Platform::currentTimeMillis())) + " " +
                                                    std::to_string(seed->GetUint()));
        if (!store->flush()) engine::logError(kModule, "today's seed is not stored: " + store->lastWriteError());
        // Asked twice before playing, the service gives the same ticket: it is held once.
        const bool held = std::any_of(playing_.begin(), playing_.end(), [&](const Ticket& t) { return t.id == id; });
        if (!held) playing_.push_back(Ticket{id, seed->GetUint(), model::kModeMoves, true});
        // Called last, since the game may start inside this call and its record is later matched
        // against playing_.
        ready(seed->GetUint());
    });
}

void ScoresClient::recordFinished(const std::string& recordText) {
    pump();
    std::string why;
    const std::optional<model::Record> record = model::readRecord(recordText, &why);
    if (!record) {
        engine::logError(kModule, "a finished game's record is not sent: " + why);
        return;
    }
    // Mode and seed together tie a record to its ticket. The id is copied out before the erase,
    // which leaves the iterator invalid.
    const auto ticket = std::find_if(playing_.begin(), playing_.end(), [&](const Ticket& t) {
        return t.mode == record->mode && t.seed == record->seed;
    });
    // A game on a local seed is not ranked: nothing to send.
    if (ticket == playing_.end()) return;
    const std::string id = ticket->id;
    playing_.erase(ticket);
    // Kept before it is sent, so a program closed mid-request sends it at the next start.
    std::vector<PendingGame> pending = readPendingGames();
    pending.push_back({id, recordText});
    writePendingGames(pending);
    send(id, recordText);
}

void ScoresClient::sendPending() {
    for (const PendingGame& game : readPendingGames()) send(game.id, game.record);
}

void ScoresClient::reconnect() {
    sendPending();
    sendName();
    if (!hasCredentials()) {
        fetchTicket(model::kModeMoves);
        return;
    }
    for (int mode = model::kModeEndless; mode <= model::kModeTimed; ++mode) fetchTicket(mode);
}

void ScoresClient::send(const std::string& gameId, const std::string& record) {
    // sendPending can run again at a reconnect while a game is still on its way; that game is
    // skipped here and not posted twice at once.
    if (std::find(sending_.begin(), sending_.end(), gameId) != sending_.end()) return;
    // An id read back from the store is checked again before it goes into a path. A bad one is
    // dropped, or it would come up again at each start.
    if (!plainId(gameId)) {
        engine::logError(kModule, "a queued game has an id the service never gave; dropped");
        dropPending(gameId);
        return;
    }
    sending_.push_back(gameId);
    enqueue({"POST", url("/v1/games/" + gameId), record, secret_},
            [this, gameId](const HttpResponse& response) { onSent(gameId, response); });
}

void ScoresClient::onSent(const std::string& gameId, const HttpResponse& response) {
    // Cleared whatever the outcome, so a game kept for later can also be sent again in this run,
    // by reconnect.
    sending_.erase(std::remove(sending_.begin(), sending_.end(), gameId), sending_.end());
    if (worthRetrying(response.status)) {
        engine::logInfo(kModule, "game " + gameId + " is not sent yet (" + describe(response) +
                                     "); it is sent again at the next start");
        return;
    }
    // From here the answer is final, taken or refused, and the game leaves the queue. A 200
    // without score and rank therefore leaves lastScored_ as it was but does not cause a second
    // send.
    dropPending(gameId);
    if (response.status != 200) {
        engine::logError(kModule, "game " + gameId + " is refused (" + describe(response) + "); dropped");
        return;
    }
    const rapidjson::Document doc = answerOf(response);
    const rapidjson::Value* score = memberOf(doc, "score");
    const rapidjson::Value* rank = memberOf(doc, "rank");
    if (!score || !score->IsInt() || !rank || !rank->IsInt()) {
        engine::logError(kModule, "game " + gameId + " was taken, but the answer holds no score and rank");
        return;
    }
    lastScored_ = {gameId, score->GetInt(), rank->GetInt()};
    engine::logInfo(kModule, "game " + gameId + " scored " + std::to_string(lastScored_.score) + ", rank " +
                                 std::to_string(lastScored_.rank));
}

namespace {

std::string boardKey(int mode, const std::string& period) { return std::string(modeName(mode)) + "/" + period; }

// Rank and score must be there; a missing name or player reads as empty, and missing hints as 0.
std::optional<ScoresClient::BoardEntry> entryOf(const rapidjson::Value& value) {
    const rapidjson::Value* rank = memberOf(value, "rank");
    const rapidjson::Value* score = memberOf(value, "score");
    const rapidjson::Value* hints = memberOf(value, "hints");
    if (!rank || !rank->IsInt() || !score || !score->IsInt()) return std::nullopt;
    return ScoresClient::BoardEntry{rank->GetInt(), stringMember(value, "name"), score->GetInt(),
                                    hints && hints->IsInt() ? hints->GetInt() : 0, stringMember(value, "player")};
}

// A line that does not read is left out and the rest are kept: of three items whose second lacks a
// score, two come back.
std::vector<ScoresClient::BoardEntry> entriesOf(const rapidjson::Value* list) {
    std::vector<ScoresClient::BoardEntry> entries;
    if (!list || !list->IsArray()) return entries;
    for (const auto& item : list->GetArray())
        if (auto entry = entryOf(item)) entries.push_back(std::move(*entry));
    return entries;
}

}  // namespace

std::string ScoresClient::player() const {
    return engine::KeyValueStore::getInstance()->getStringForKey(kScoresPlayerKey, "");
}

void ScoresClient::fetchBoard(int mode, const std::string& period) {
    if (!model::isValidMode(mode) || (period != "all" && period != "week" && period != "day")) return;
    const std::string key = boardKey(mode, period);
    askedBoards_[key] = {mode, period};
    // A second ask while the first is under way starts no request; the one answer and its onBoards
    // call serve both.
    if (!fetchingBoards_.insert(key).second) return;
    std::string path = "/v1/boards/" + std::string(modeName(mode)) + "?period=" + period;
    // The player id is the service's own (hex), so it goes into the query as it is.
    if (const std::string id = player(); plainId(id)) path += "&player=" + id;
    enqueue({"GET", url(path), "", ""}, [this, key](const HttpResponse& response) { onBoard(key, response); });
}

void ScoresClient::onBoard(const std::string& key, const HttpResponse& response) {
    // Cleared before onBoards runs, so the callback may ask for the same board again.
    fetchingBoards_.erase(key);
    const rapidjson::Document doc = answerOf(response);
    const rapidjson::Value* top = memberOf(doc, "top");
    if (response.status != 200 || !top || !top->IsArray()) {
        // boards_ is left alone on a failure: board() keeps giving the last good answer while
        // boardFailed() is true, until a later success clears the mark.
        failedBoards_.insert(key);
        engine::logInfo(kModule, "the board " + key + " is not fetched: " + describe(response));
    } else {
        failedBoards_.erase(key);
        // Built afresh, so an earlier answer's own line and its neighbours do not linger when the
        // new answer has no player.
        Board board;
        board.top = entriesOf(top);
        if (const rapidjson::Value* entries = memberOf(doc, "entries"); entries && entries->IsInt64())
            board.entries = entries->GetInt64();
        if (const rapidjson::Value* own = memberOf(doc, "player")) {
            if (const rapidjson::Value* entry = memberOf(*own, "entry"); entry && entry->IsObject()) board.own = entryOf(*entry);
            board.around = entriesOf(memberOf(*own, "around"));
        }
        boards_[key] = std::move(board);
    }
    if (onBoards) onBoards();
}

// The pointer stays valid while the client lives, as entries of the map are not erased, but the
// next successful fetch of that board overwrites what it points to.
const ScoresClient::Board* ScoresClient::board(int mode, const std::string& period) const {
    const auto it = boards_.find(boardKey(mode, period));
    return it == boards_.end() ? nullptr : &it->second;
}

bool ScoresClient::boardFailed(int mode, const std::string& period) const {
    return failedBoards_.count(boardKey(mode, period)) != 0;
}

std::string ScoresClient::displayName() const {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    const std::string chosen = store->getStringForKey(kScoresNewNameKey, "");
    return chosen.empty() ? store->getStringForKey(kScoresNameKey, "") : chosen;
}

void ScoresClient::rename(const std::string& name) {
    if (name.empty() || name == displayName()) return;
    nameRefusal_.clear();
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setStringForKey(kScoresNewNameKey, name);
    if (!store->flush()) engine::logError(kModule, "the new name is not stored: " + store->lastWriteError());
    // While an earlier rename is in flight this call sends nothing; onRenamed then finds the newer
    // name in the store and sends it.
    sendName();
}

void ScoresClient::sendName() {
    const std::string name = engine::KeyValueStore::getInstance()->getStringForKey(kScoresNewNameKey, "");
    const std::string id = player();
    // Without a player yet, the name goes once the first ticket has made one.
    if (renaming_ || name.empty() || !hasCredentials() || !plainId(id)) return;
    renaming_ = true;
    rapidjson::StringBuffer body;
    engine::JsonWriter writer(body);
    writer.StartObject();
    writer.Key("name");
    writer.String(name);
    writer.EndObject();
    enqueue({"PUT", url("/v1/players/" + id), body.GetString(), secret_},
            [this, name](const HttpResponse& response) { onRenamed(name, response); });
}

void ScoresClient::onRenamed(const std::string& name, const HttpResponse& response) {
    renaming_ = false;
    if (worthRetrying(response.status)) {
        engine::logInfo(kModule, "the new name is not sent yet (" + describe(response) + "); it is sent again later");
        return;
    }
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    // With "Ann" in flight and "Bob" chosen since, the store holds "Bob": it is kept and sent
    // below, while the answer for "Ann" is still taken in. With no newer choice the waiting name
    // is deleted, refused or not, so a refused one is not sent again at the next start.
    const bool newer = store->getStringForKey(kScoresNewNameKey, "") != name;
    if (!newer) store->deleteValueForKey(kScoresNewNameKey);
    if (response.status == 200) {
        std::string taken = stringMember(answerOf(response), "name");
        if (taken.empty()) taken = name;
        store->setStringForKey(kScoresNameKey, taken);
        engine::logInfo(kModule, "the service calls this player " + engine::quoted(taken));
    } else {
        nameRefusal_ = stringMember(answerOf(response), "error");
        if (nameRefusal_.empty()) nameRefusal_ = "status " + std::to_string(response.status);
        engine::logError(kModule, "the name " + engine::quoted(name) + " is refused (" + describe(response) + ")");
    }
    if (!store->flush()) engine::logError(kModule, "the name is not stored: " + store->lastWriteError());
    // A name chosen while this one was on its way goes now.
    if (newer) sendName();
    // fetchBoard writes to askedBoards_ during this loop, but under a key that is already there,
    // so no entry is added and the iteration holds.
    if (response.status == 200)
        for (const auto& [key, asked] : askedBoards_) fetchBoard(asked.first, asked.second);
    if (onBoards) onBoards();
}

void ScoresClient::dropPending(const std::string& gameId) {
    // Read anew, since other games may have been queued while the answer was on its way; writing
    // back an older list would lose them.
    std::vector<PendingGame> pending = readPendingGames();
    const auto end = std::remove_if(pending.begin(), pending.end(), [&](const PendingGame& g) { return g.id == gameId; });
    if (end == pending.end()) return;
    pending.erase(end, pending.end());
    writePendingGames(pending);
}

}  // namespace app::desktop
