/*
 * Turns a saved game record into one line of JSON and an exit code. The file is read into memory
 * under the model's byte limit, replayed, and the result written field by field. An unreadable
 * file, or a result with an empty mode, leaves `out` untouched and puts a message on `err`; a
 * replay that ran but is inconsistent prints both the JSON and the message.
 */
#include "app/ReplayCommand.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Json.h"
#include "engine/Quoted.h"
#include "game/model/Replay.h"

namespace app {
namespace {

// Reads only a regular file, and no more than a record may hold: a FIFO or /dev/zero never ends.
bool readRecordFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why) {
    std::error_code ec;
    // status follows symbolic links, so a link to a regular file is accepted and a dangling one is
    // reported as missing.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        why = "cannot read " + engine::quoted(path) + ": no such file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        why = "cannot read " + engine::quoted(path) + ": not a plain file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read " + engine::quoted(path);
        return false;
    }
    std::ostringstream buffer;
    std::string chunk(64 * 1024, '\0');
    size_t total = 0;
    // The last, short read fails but still delivers bytes, hence the gcount test. A file of 100000
    // bytes gives 65536, then 34464 with the stream failed, then 0, which ends the loop.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        total += static_cast<size_t>(in.gcount());
        // Checked before the chunk is buffered, so the buffer never holds more than maxBytes; a
        // file of exactly maxBytes passes.
        if (total > maxBytes) {
            why = engine::quoted(path) + " is larger than a record may be";
            return false;
        }
        buffer.write(chunk.data(), in.gcount());
    }
    if (in.bad()) {
        why = "cannot read " + engine::quoted(path);
        return false;
    }
    text = buffer.str();
    return true;
}

}  // namespace

int runReplay(const std::string& path, std::ostream& out, std::ostream& err) {
    const model::ReplayLimits limits;
    std::string text, why;
    if (!readRecordFile(path, limits.maxBytes, text, why)) {
        err << "tallowbrine: " << why << "\n";
        return 2;
    }
    const model::ReplayResult result = model::replayRecord(text, limits);
    if (result.mode.empty()) {
        err << "tallowbrine: " << path << ": " << result.error << "\n";
        return 2;
    }
    rapidjson::StringBuffer buffer;
    engine::JsonWriter w(buffer);
    w.StartObject();
    w.Key("consistent");
    w.Bool(result.consistent);
    w.Key("mode");
    w.String(result.mode);
    w.Key("seed");
    w.Uint(result.seed);
    w.Key("score");
    w.Int(result.score);
    w.Key("reason");
    w.String(result.reason);
    w.Key("hintsUsed");
    w.Int(result.hintsUsed);
    w.Key("frames");
    w.Int64(result.frames);
    if (!result.consistent) {
        w.Key("error");
        w.String(result.error);
    }
    w.EndObject();
    out << buffer.GetString() << "\n";
    if (!result.consistent) {
        err << "tallowbrine: " << path << ": " << result.error << "\n";
        return 2;
    }
    return 0;
}

}  // namespace app
