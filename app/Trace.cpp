/*
 * Records platform calls, web addresses and sounds in memory, in a trace file, or both. attach()
 * installs observers that lead to the record functions; these keep a copy if wanted and, while a
 * trace is open, hand one JSON object to writeTraceLine(). A failed write ends the trace only: the
 * lists in memory go on growing, and toJson() is built from them alone.
 */
#include "app/Trace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Audio.h"
#include "engine/FileWrite.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Quoted.h"

namespace app {
namespace {

// The length is passed along, so a string with a zero byte inside is written whole.
void writeString(engine::JsonWriter& w, const std::string& s) { w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size())); }

void writeArgs(engine::JsonWriter& w, const std::vector<engine::PlatformArg>& args) {
    w.StartArray();
    for (const engine::PlatformArg& arg : args) {
        if (const int* i = std::get_if<int>(&arg)) {
            w.Int(*i);
        } else {
            // What is not an int must be a string, or std::get throws; a third kind of argument
            // would need its own branch. The int 7 and the text a give [7,"a"].
            writeString(w, std::get<std::string>(arg));
        }
    }
    w.EndArray();
}

void writeStrings(engine::JsonWriter& w, const std::vector<std::string>& items) {
    w.StartArray();
    for (const std::string& s : items) writeString(w, s);
    w.EndArray();
}

// The members both the trace line and the `calls` listing give a call.
void writeCallFields(engine::JsonWriter& w, const engine::PlatformCall& call) {
    w.Key("method");
    writeString(w, call.method);
    w.Key("signature");
    writeString(w, call.signature);
    w.Key("args");
    writeArgs(w, call.args);
}

// {"key": "value"}
std::string singleEntry(const char* key, const std::string& value) {
    rapidjson::StringBuffer buffer;
    engine::JsonWriter w(buffer);
    w.StartObject();
    w.Key(key);
    writeString(w, value);
    w.EndObject();
    return buffer.GetString();
}

}  // namespace

CallLog::~CallLog() {
    detach();
    if (trace_ >= 0) ::close(trace_);
}

bool CallLog::openTrace(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "--trace " + engine::quotedPath(path) + ": " + why;
        return false;
    };
    // Looked at before it is opened: opening a FIFO waits for a reader, and opening a device
    // may do something by itself.
    struct stat st {};
    // A path that does not exist passes, since open() creates the file. stat() follows links, so a
    // link to a regular file is accepted too.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(engine::whyNotReplaceable(path));
    // If a FIFO has taken the path's place since stat(), O_NONBLOCK makes this fail instead of
    // waiting for a reader. O_APPEND puts each write at the file's current end, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return fail(std::strerror(errno));
    // What was opened is what was looked at, not something swapped in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("it is not a regular file");
    }
    // The earlier trace is closed only once the new file has passed every check, so a failed call
    // leaves it running.
    if (trace_ >= 0) ::close(trace_);
    trace_ = fd;
    tracePath_ = path;
    return true;
}

void CallLog::attach() {
    // The observers hold a bare pointer to this log, so they must be unhooked before it goes; the
    // destructor sees to that.
    engine::Platform::setObserver([this](const engine::PlatformCall& call) { recordPlatformCall(call); });
    engine::Platform::setUrlObserver([this](const std::string& url) { recordUrl(url); });
    engine::AudioEngine::setPlayObserver([this](const std::string& path) { recordSound(path); });
    attached_ = true;
}

void CallLog::detach() {
    // Without this check, destroying a log that was never attached would clear the observers of
    // another one.
    if (!attached_) return;
    engine::Platform::setObserver(nullptr);
    engine::Platform::setUrlObserver(nullptr);
    engine::AudioEngine::setPlayObserver(nullptr);
    attached_ = false;
}

void CallLog::recordPlatformCall(const engine::PlatformCall& call) {
    // Keeping and tracing are independent: either can be off while the other goes on.
    if (keep_) calls_.push_back(call);
    if (trace_ < 0) return;
    rapidjson::StringBuffer buffer;
    engine::JsonWriter w(buffer);
    w.StartObject();
    w.Key("platform");
    w.StartObject();
    // The class path goes into the trace only; toJson() leaves it out.
    w.Key("class");
    writeString(w, call.classPath);
    writeCallFields(w, call);
    w.EndObject();
    w.EndObject();
    writeTraceLine(buffer.GetString());
}

void CallLog::recordUrl(const std::string& url) {
    if (keep_) urls_.push_back(url);
    if (trace_ >= 0) writeTraceLine(singleEntry("url", url));
}

void CallLog::recordSound(const std::string& path) {
    if (keep_) sounds_.push_back(path);
    if (trace_ >= 0) writeTraceLine(singleEntry("sound", path));
}

void CallLog::writeTraceLine(const std::string& json) {
    // Appended in place, not through a temporary, so the trace holds what happened even if the
    // run is cut short; a line that does not fit whole is cut off again, leaving those before it.
    const std::string line = json + "\n";
    struct stat st {};
    // The length to cut back to if the line fails part way, or -1 when it is unknown. If a file of
    // 500 bytes takes 60 bytes of a line and then fails, it is cut back to 500.
    const off_t before = ::fstat(trace_, &st) == 0 ? st.st_size : -1;
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(trace_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of nothing sets no errno, so one is supplied for the message below.
        if (n == 0) errno = ENOSPC;
        if (n <= 0) break;
        // A short write is not a failure: if 60 of 100 bytes were taken, the next round offers the
        // last 40.
        done += static_cast<size_t>(n);
    }
    if (done == line.size()) return;
    // Taken before ftruncate(), which may overwrite errno.
    std::string why = std::strerror(errno);
    if (done > 0 && (before < 0 || ::ftruncate(trace_, before) != 0)) why += ", and the part written could not be cut off";
    const std::string what = "--trace " + engine::quotedPath(tracePath_) + ": cannot write: " + why + "; tracing stops";
    engine::logError("trace", what);
    engine::reportWriteFailure(what);
    ::close(trace_);
    // With -1 the record functions skip the trace from here on, and the destructor does not close
    // the descriptor a second time.
    trace_ = -1;
}

// The three arrays are present even when empty. Each keeps its own order, but how calls, sounds
// and addresses were interleaved shows only in the trace.
std::string CallLog::toJson() const {
    rapidjson::StringBuffer buffer;
    engine::JsonWriter w(buffer);
    w.StartObject();
    w.Key("platform");
    w.StartArray();
    for (const engine::PlatformCall& call : calls_) {
        w.StartObject();
        writeCallFields(w, call);
        w.EndObject();
    }
    w.EndArray();
    w.Key("sounds");
    writeStrings(w, sounds_);
    w.Key("urls");
    writeStrings(w, urls_);
    w.EndObject();
    return buffer.GetString();
}

}  // namespace app
