#include "game/progress/SavedGame.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {
constexpr int kAngleCount = 4;
constexpr int kPaletteSize = 7;
constexpr int kMagicColor = 100;

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void writeSticks(JsonWriter& writer, const SavedSticks& sticks) {
    writer.StartArray();
    for (const SavedStick& stick : sticks) {
        writer.StartObject();
        writer.Key("a");
        writer.Int(stick.angle);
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
    if (!it->value.IsInt()) return std::nullopt;
    return it->value.GetInt();
}

std::optional<SavedStick> readStick(const rapidjson::Value& record) {
    if (!record.IsObject()) return std::nullopt;
    const std::optional<int> angle = readInt(record, "a");
    const std::optional<int> color = readInt(record, "c");
    if (!angle || !color) return std::nullopt;
    if (*angle < 0 || *angle >= kAngleCount) return std::nullopt;
    if (!((*color >= 0 && *color < kPaletteSize) || *color == kMagicColor)) return std::nullopt;
    return SavedStick{*angle, *color};
}

/// The usable records of an entry; a slot named twice keeps its first stick.
SavedSticks readSticks(const rapidjson::Value& entry) {
    SavedSticks sticks;
    if (!entry.IsArray()) return sticks;
    bool taken[kAngleCount] = {};
    for (const auto& record : entry.GetArray()) {
        std::optional<SavedStick> stick = readStick(record);
        if (!stick || taken[stick->angle]) continue;
        taken[stick->angle] = true;
        sticks.push_back(*stick);
    }
    return sticks;
}

void fail(std::string* error, const char* why) {
    if (error) *error = why;
}
}  // namespace

std::string writeSavedGame(const SavedGame& game) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("cells");
    writer.StartArray();
    for (const SavedSticks& cell : game.cells) writeSticks(writer, cell);
    writer.EndArray();
    writer.Key("options");
    writer.StartArray();
    for (size_t i = 0; i < game.options.size() && i < SavedGame::kMaxOptions; ++i) writeSticks(writer, game.options[i]);
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

int jsonNestingDepth(const std::string& text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                deepest = std::max(deepest, ++depth);
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

std::optional<SavedGame> readSavedGame(const std::string& text, std::string* error) {
    if (text.empty()) return std::nullopt;
    if (text.size() > SavedGame::kMaxTextBytes) {
        fail(error, "the saved game is too large");
        return std::nullopt;
    }
    // The parser recurses once per level, so depth is bounded before it runs.
    if (jsonNestingDepth(text) > SavedGame::kMaxDepth) {
        fail(error, "the saved game is nested too deeply");
        return std::nullopt;
    }
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        fail(error, "the saved game is not JSON");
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
        game.hasCells = true;
        const auto entries = cells->value.GetArray();
        for (rapidjson::SizeType i = 0; i < entries.Size() && i < SavedGame::kCellCount; ++i)
            game.cells[i] = readSticks(entries[i]);
    }
    auto options = root.FindMember("options");
    if (options != root.MemberEnd() && options->value.IsArray()) {
        game.hasOptions = true;
        const auto entries = options->value.GetArray();
        for (rapidjson::SizeType i = 0; i < entries.Size() && i < SavedGame::kMaxOptions; ++i)
            game.options.push_back(readSticks(entries[i]));
    }
    return game;
}
