/*
 * Turns a saved endless game into compact JSON text and back. Writing walks the cells and then the
 * offered pieces, sending both through one routine for stick records. Reading first lets the JSON
 * helper enforce the size and depth limits, then builds the result entry by entry, dropping bad
 * records without giving up the rest. Only a failure at the level of the whole text yields no game
 * at all.
 */
#include "game/progress/SavedGame.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/Json.h"

namespace {
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Writes one array of records for a cell or a piece. An entry without sticks still produces an
// empty array, which keeps later entries at their own index.
void writeSticks(JsonWriter& writer, const board::StickSlots& sticks) {
    writer.StartArray();
    for (const board::Stick& stick : sticks.sticks()) {
        writer.StartObject();
        writer.Key("a");
        writer.Int(stick.slot);
        writer.Key("c");
        writer.Int(stick.color);
        writer.EndObject();
    }
    writer.EndArray();
}

/// A member that is absent reads as 0; one that is present must be an integer.
std::optional<int> readInt(const rapidjson::Value& record, const char* key) {
    auto it = record.FindMember(key);
    if (it == record.MemberEnd()) return 0;
    // IsInt() also refuses fractions and numbers that don't fit in an int, so GetInt() below is
    // called only on a value it can return.
    if (!it->value.IsInt()) return std::nullopt;
    return it->value.GetInt();
}

std::optional<board::Stick> readStick(const rapidjson::Value& record) {
    if (!record.IsObject()) return std::nullopt;
    const std::optional<int> angle = readInt(record, "a");
    const std::optional<int> color = readInt(record, "c");
    if (!angle || !color) return std::nullopt;
    // Checked before the stick is built, so nothing out of range reaches put(). A record
    // {"a":4,"c":2} is dropped here because slots run from 0 to 3.
    if (!board::isValidSlot(*angle) || !board::isValidColor(*color)) return std::nullopt;
    return board::Stick{*color, *angle};
}

/// The usable records of an entry; a slot named twice keeps its first stick.
template <typename Slots>
Slots readSticks(const rapidjson::Value& entry) {
    Slots sticks;
    // A malformed entry becomes an empty one, so the entries after it keep their positions.
    if (!entry.IsArray()) return sticks;
    for (const auto& record : entry.GetArray()) {
        if (std::optional<board::Stick> stick = readStick(record)) sticks.put(*stick);
    }
    return sticks;
}

void fail(std::string* error, const std::string& why) {
    if (error) *error = why;
}
}  // namespace

std::string writeSavedGame(const SavedGame& game) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("cells");
    writer.StartArray();
    for (const board::Cell& cell : game.cells) writeSticks(writer, cell);
    writer.EndArray();
    writer.Key("options");
    writer.StartArray();
    // The cap matches the reader's, so a longer list loses its tail when written rather than when
    // loaded.
    for (size_t i = 0; i < game.options.size() && i < SavedGame::kMaxOptions; ++i) writeSticks(writer, game.options[i]);
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::optional<SavedGame> readSavedGame(const std::string& text, std::string* error) {
    // Empty text means there is no saved game, which is not an error, so the error string stays
    // untouched.
    if (text.empty()) return std::nullopt;
    // Nothing the game writes comes near these limits.
    rapidjson::Document doc;
    std::string why;
    if (!engine::readJson(text, doc, {SavedGame::kMaxTextBytes, SavedGame::kMaxDepth}, &why)) {
        fail(error, "the saved game is " + why);
        return std::nullopt;
    }
    if (!doc.IsObject()) {
        fail(error, "the saved game is not an object");
        return std::nullopt;
    }

    SavedGame game;
    const rapidjson::Value& root = doc;
    auto cells = root.FindMember("cells");
    if (cells != root.MemberEnd() && cells->value.IsArray()) {
        // Set as soon as the array exists, even if it is empty, so a caller can tell an empty
        // board from a missing one.
        game.hasCells = true;
        const auto entries = cells->value.GetArray();
        // Entries past the ninth are ignored, and with fewer than nine the remaining cells keep
        // their empty default.
        for (rapidjson::SizeType i = 0; i < entries.Size() && i < SavedGame::kCellCount; ++i)
            game.cells[i] = readSticks<board::Cell>(entries[i]);
    }
    auto options = root.FindMember("options");
    if (options != root.MemberEnd() && options->value.IsArray()) {
        game.hasOptions = true;
        const auto entries = options->value.GetArray();
        for (rapidjson::SizeType i = 0; i < entries.Size() && i < SavedGame::kMaxOptions; ++i)
            game.options.push_back(readSticks<board::Piece>(entries[i]));
    }
    return game;
}

// Valid JSON that is not an array gives an empty cell, not nothing; only text that readJson
// refuses gives nothing.
std::optional<board::Cell> readStickRecords(const std::string& text) {
    rapidjson::Document doc;
    if (!engine::readJson(text, doc, {SavedGame::kMaxTextBytes, SavedGame::kMaxDepth})) return std::nullopt;
    return readSticks<board::Cell>(doc);
}
