#include "app/desktop/Leaderboard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "engine/FileUtils.h"
#include "engine/FileWrite.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace app::desktop {
namespace {

constexpr const char* kModule = "desktop";
// Ten scores a mode take a few hundred bytes; a file far beyond that is not ours.
constexpr engine::JsonLimits kFileLimits{256 * 1024, 8};

bool validMode(int mode) { return mode >= Leaderboard::kFirstMode && mode <= Leaderboard::kLastMode; }

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Kept beside the original under a time-stamped name; empty when it could not be moved.
std::string moveAside(const std::string& path) {
    const std::string base = path + ".corrupt-" + std::to_string(engine::Platform::currentTimeMillis());
    std::string target = base;
    for (int n = 2; fileExists(target); ++n) target = base + "-" + std::to_string(n);
    return std::rename(path.c_str(), target.c_str()) == 0 ? target : std::string{};
}

// Reads one mode's list; false when any part of it is not a list of {score, time} records.
bool readEntries(const rapidjson::Value& list, std::vector<LeaderboardEntry>& out) {
    if (!list.IsArray()) return false;
    bool clean = true;
    for (const auto& item : list.GetArray()) {
        if (!item.IsObject() || !item.HasMember("score") || !item.HasMember("time") || !item["score"].IsInt() ||
            !item["time"].IsInt64() || item["score"].GetInt() < 0) {
            clean = false;
            continue;
        }
        out.push_back({item["score"].GetInt(), item["time"].GetInt64()});
    }
    return clean;
}

void insertRanked(std::vector<LeaderboardEntry>& list, LeaderboardEntry entry) {
    // After every equal score: the first to reach a score keeps its place.
    const auto at = std::upper_bound(list.begin(), list.end(), entry,
                                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; });
    list.insert(at, entry);
    if (list.size() > Leaderboard::kKept) list.resize(Leaderboard::kKept);
}

}  // namespace

Leaderboard::Leaderboard(std::string path) : path_(std::move(path)) {}

const char* Leaderboard::modeKey(int mode) {
    switch (mode) {
        case 1: return "endless";
        case 2: return "moves";
        case 3: return "timed";
        default: return "";
    }
}

std::string Leaderboard::path() const {
    return path_.empty() ? engine::FileUtils::getInstance()->getWritablePath() + "leaderboard.json" : path_;
}

bool Leaderboard::submit(int mode, int score, int64_t timeMs) {
    if (!validMode(mode) || score < 0) {
        engine::logError(kModule, engine::format("leaderboard: score %d of mode %d ignored (modes are 1-3, scores not negative)",
                                                 score, mode));
        return false;
    }
    ensureLoaded();
    insertRanked(modes_[static_cast<size_t>(mode - 1)], {score, timeMs});
    save();
    return true;
}

const std::vector<LeaderboardEntry>& Leaderboard::entries(int mode) {
    static const std::vector<LeaderboardEntry> kNone;
    if (!validMode(mode)) return kNone;
    ensureLoaded();
    return modes_[static_cast<size_t>(mode - 1)];
}

std::optional<int> Leaderboard::best(int mode) {
    const auto& list = entries(mode);
    if (list.empty()) return std::nullopt;
    return list.front().score;
}

void Leaderboard::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    load(path());
}

void Leaderboard::load(const std::string& file) {
    if (!fileExists(file)) return;
    // A file past the limit is not read at all, only set aside.
    const auto text = engine::FileUtils::getInstance()->readText(file, kFileLimits.maxBytes);
    rapidjson::Document doc;
    bool clean = text.has_value();
    std::string why;
    if (clean) clean = engine::readJson(*text, doc, kFileLimits, &why) && doc.IsObject();
    if (clean) {
        for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
            auto& list = modes_[static_cast<size_t>(mode - 1)];
            if (const auto it = doc.FindMember(modeKey(mode)); it != doc.MemberEnd())
                clean = readEntries(it->value, list) && clean;
            std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
            if (list.size() > kKept) list.resize(kKept);
        }
    }
    if (clean) return;
    // What could be read is kept; the file itself is kept aside, never overwritten.
    const std::string kept = moveAside(file);
    if (kept.empty()) {
        writable_ = false;
        engine::logError(kModule, "'" + file + "' is damaged and cannot be moved aside; new scores are kept in memory only");
    } else {
        engine::logError(kModule, "'" + file + "' is damaged" + (why.empty() ? "" : " (" + why + ")") + "; kept as '" + kept +
                                      "', the readable scores carry on");
    }
}

void Leaderboard::save() {
    if (!writable_) return;
    rapidjson::StringBuffer buffer;
    engine::JsonWriter w(buffer);
    w.StartObject();
    for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
        w.Key(modeKey(mode));
        w.StartArray();
        for (const LeaderboardEntry& entry : modes_[static_cast<size_t>(mode - 1)]) {
            w.StartObject();
            w.Key("score");
            w.Int(entry.score);
            w.Key("time");
            w.Int64(entry.timeMs);
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
    // Whole or not at all: a crash leaves the old board or the new one.
    const engine::FileWriteResult written = engine::writeFileWhole(path(), buffer.GetString());
    if (!written.ok) {
        engine::logError(kModule, "the leaderboard was not saved: " + written.error);
        engine::reportWriteFailure("the leaderboard was not saved: " + written.error);
    }
}

}  // namespace app::desktop
