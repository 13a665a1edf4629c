/*
 * Keeps the queue of finished games and the tickets on hand as two JSON texts in the key-value
 * store, and turns them back into plain values. Nothing is cached here: a read parses the stored
 * text anew and a write replaces it whole, so changing one entry means reading, editing and
 * writing the full set. Stored text that cannot be used reads as empty, not as an error for the
 * caller.
 */
#include "app/desktop/ScoresStore.h"

#include "app/desktop/ScoresKeys.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"

namespace app::desktop {
namespace {

constexpr const char* kModule = "scores";
// Room for many whole records; nested no deeper than the array of objects.
constexpr engine::JsonLimits kQueueLimits{256 * 1024 * 1024, 3};

}  // namespace

std::vector<PendingGame> readPendingGames() {
    const std::string text = engine::KeyValueStore::getInstance()->getStringForKey(kScoresPendingKey, "");
    std::vector<PendingGame> games;
    if (text.empty()) return games;
    rapidjson::Document doc;
    std::string why;
    // `why` stays empty when the text parses but is no array, such as {}. The damaged text stays
    // in the store until the next write replaces or deletes it.
    if (!engine::readJson(text, doc, kQueueLimits, &why) || !doc.IsArray()) {
        engine::logError(kModule, "the queue of games to send is damaged (" + (why.empty() ? "not a list" : why) +
                                      "); it starts afresh");
        return games;
    }
    for (const auto& entry : doc.GetArray()) {
        // rapidjson's operator[] asserts on a missing member, so HasMember comes first in each
        // pair of tests.
        if (!entry.IsObject() || !entry.HasMember("id") || !entry["id"].IsString() || !entry.HasMember("record") ||
            !entry["record"].IsString()) {
            engine::logError(kModule, "a damaged entry in the queue of games to send is dropped");
            continue;
        }
        const auto& id = entry["id"];
        const auto& record = entry["record"];
        // Copied with explicit lengths, so a zero character inside a text does not cut it short;
        // the copies also outlive `doc`.
        games.push_back({{id.GetString(), id.GetStringLength()}, {record.GetString(), record.GetStringLength()}});
    }
    return games;
}

bool writePendingGames(const std::vector<PendingGame>& games) {
    rapidjson::StringBuffer buffer;
    engine::JsonWriter w(buffer);
    w.StartArray();
    for (const PendingGame& game : games) {
        w.StartObject();
        w.Key("id");
        w.String(game.id.data(), static_cast<rapidjson::SizeType>(game.id.size()));
        w.Key("record");
        w.String(game.record.data(), static_cast<rapidjson::SizeType>(game.record.size()));
        w.EndObject();
    }
    w.EndArray();
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    bool written = true;
    // An empty queue is stored as no key at all, which reads back as empty text; `written` then
    // stays true and the flush alone decides.
    if (games.empty())
        store->deleteValueForKey(kScoresPendingKey);
    else
        written = store->setStringForKey(kScoresPendingKey, buffer.GetString());
    if (store->flush() && written) return true;
    engine::logError(kModule, "the queue of games to send is not stored: " + store->lastWriteError());
    return false;
}

HeldTickets readHeldTickets() {
    HeldTickets tickets;
    const std::string text = engine::KeyValueStore::getInstance()->getStringForKey(kScoresTicketsKey, "");
    rapidjson::Document doc;
    if (text.empty() || !engine::readJson(text, doc, {64 * 1024, 3}, nullptr) || !doc.IsObject()) return tickets;
    for (size_t mode = 1; mode < tickets.size(); ++mode) {
        const auto entry = doc.FindMember(std::to_string(mode).c_str());
        if (entry == doc.MemberEnd() || !entry->value.IsObject()) continue;
        const auto& t = entry->value;
        const auto id = t.FindMember("id");
        const auto seed = t.FindMember("seed");
        const auto at = t.FindMember("at");
        // The seed must fit 32 unsigned bits: 4294967295 is kept, while -1, 1.5 or 4294967296
        // leaves this mode without a ticket and the others untouched.
        if (id == t.MemberEnd() || !id->value.IsString() || seed == t.MemberEnd() || !seed->value.IsUint() ||
            at == t.MemberEnd() || !at->value.IsInt64())
            continue;
        tickets[mode] = HeldTicket{id->value.GetString(), seed->value.GetUint(), at->value.GetInt64()};
    }
    return tickets;
}

void writeHeldTickets(const HeldTickets& tickets) {
    rapidjson::StringBuffer buffer;
    engine::JsonWriter w(buffer);
    w.StartObject();
    // Modes without a ticket are left out: with only mode 2 held the text has the single key "2",
    // and with none it is {}, which reads back as no tickets.
    for (size_t mode = 1; mode < tickets.size(); ++mode) {
        if (!tickets[mode]) continue;
        const std::string key = std::to_string(mode);
        w.Key(key.c_str());
        w.StartObject();
        w.Key("id");
        w.String(tickets[mode]->id.c_str());
        w.Key("seed");
        w.Uint(tickets[mode]->seed);
        w.Key("at");
        w.Int64(tickets[mode]->fetchedMs);
        w.EndObject();
    }
    w.EndObject();
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setStringForKey(kScoresTicketsKey, buffer.GetString());
    // A ticket lost to a failed write only costs a ranked game; the next start fetches another.
    if (!store->flush()) engine::logError(kModule, "the tickets on hand are not stored: " + store->lastWriteError());
}

}  // namespace app::desktop
