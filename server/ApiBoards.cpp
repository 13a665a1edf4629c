// Boards and display names.
#include "server/Api.h"

#include "server/ApiReplies.h"
#include "server/RequestBody.h"

namespace scores {
namespace {

// Takes exactly 16 characters from 0-9 and lowercase a-f, so an empty id or one with uppercase
// digits is refused.
bool isPlayerId(std::string_view id) {
    if (id.size() != 16) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void writeEntry(JsonWriter& w, const BoardEntry& e) {
    w.StartObject();
    w.Key("rank");
    w.Int64(e.rank);
    w.Key("name");
    writeString(w, e.name);
    w.Key("score");
    w.Int(e.score);
    w.Key("hints");
    w.Int(e.hints);
    w.Key("player");
    writeString(w, e.playerId);
    w.EndObject();
}

void writeEntries(JsonWriter& w, const std::vector<BoardEntry>& entries) {
    w.StartArray();
    for (const auto& e : entries) writeEntry(w, e);
    w.EndArray();
}

} // namespace

// Checks the mode, the query's encoding, the period and the player id in that order, and reads the
// store only once all four have passed.
ApiResponse Api::board(const ApiRequest& request, const std::string& modeText, const std::string& query) {
    const int mode = modeNumber(modeText);
    if (mode == 0) return refusal(404, "no such board: the modes are endless, moves and timed");
    if (!wellEncoded(query)) return refusal(400, "the query is not well encoded");
    const std::string period = queryValue(query, "period").value_or("all");
    const int64_t now = clock_.nowMs();
    // The all-time board uses 0 as its period number; a day or week board uses an index taken from
    // the one `now`. At 345,600,000 ms the day is 4 and the week is (4 + 3) / 7 = 1.
    BoardKey key{mode, Period::All, 0};
    if (period == "week") key = {mode, Period::Week, weekOf(now)};
    else if (period == "day") key = {mode, Period::Day, dayOf(now)};
    else if (period != "all") return refusal(400, "period must be all, week or day");
    const auto player = queryValue(query, "player");
    if (player && !isPlayerId(*player)) return refusal(400, "player must be a player id");

    const auto top = store_.top(key, config_.boardSize);
    const int64_t entries = store_.entries(key);
    std::optional<BoardEntry> mine;
    std::vector<BoardEntry> around;
    if (player) {
        mine = store_.entryOf(key, *player);
        // A player without an entry on this board is not an error: `around` stays empty, and the
        // reply has a null entry and an empty list.
        if (mine) around = store_.around(key, *mine, config_.aroundCount);
    }
    return jsonReply(200, [&](JsonWriter& w) {
        w.Key("mode");
        w.String(modeName(mode));
        w.Key("period");
        writeString(w, period);
        w.Key("top");
        writeEntries(w, top);
        w.Key("entries");
        w.Int64(entries);
        if (player) {
            w.Key("player");
            w.StartObject();
            w.Key("entry");
            if (mine) writeEntry(w, *mine);
            else w.Null();
            w.Key("around");
            writeEntries(w, around);
            w.EndObject();
        }
    });
}

// The secret must belong to the player named in the path, and that is settled before the body is
// parsed.
ApiResponse Api::renamePlayer(const ApiRequest& request, const std::string& playerId) {
    auto who = authenticate(request);
    if (auto* refused = std::get_if<ApiResponse>(&who)) return std::move(*refused);
    if (std::get<std::string>(who) != playerId) return refusal(403, "the secret is another player's");
    auto body = jsonBody(request);
    if (auto* refused = std::get_if<ApiResponse>(&body)) return std::move(*refused);
    const auto& doc = std::get<rapidjson::Document>(body);
    const auto name = doc.FindMember("name");
    if (name == doc.MemberEnd() || !name->value.IsString()) return refusal(400, "name must be a string");
    // The explicit length keeps a name with a NUL inside whole, so check() sees the NUL and
    // refuses it as a control character instead of getting a shortened name.
    const auto checked = names_.check(std::string_view(name->value.GetString(), name->value.GetStringLength()));
    if (!checked.error.empty()) return refusal(400, checked.error);
    // What is stored and sent back is the normalised, trimmed name, so the client learns the form
    // that was kept.
    store_.setPlayerName(playerId, checked.name);
    return jsonReply(200, [&](JsonWriter& w) {
        w.Key("player");
        writeString(w, playerId);
        w.Key("name");
        writeString(w, checked.name);
    });
}

} // namespace scores
