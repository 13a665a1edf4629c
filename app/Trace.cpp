/*
 * Records platform calls, opened addresses and sounds as the engine reports them. attach installs
 * observers that lead to the three record methods, and each of those feeds two independent
 * outputs: the lists in memory, which toJson turns into one object, and the trace file, which gets
 * one JSON object per entry. Either output can be off without affecting the other.
 */
#include "app/Trace.h"

#include <cerrno>
#include <cstring>

#include "engine/Audio.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Quoted.h"

namespace app {
namespace {

void writeString(engine::JsonWriter& w, const std::string& s) { w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size())); }

// Arguments keep their type, so the int 5 is written as 5 and the string "5" with its quotes.
void writeArgs(engine::JsonWriter& w, const std::vector<engine::PlatformArg>& args) {
    w.StartArray();
    for (const engine::PlatformArg& arg : args) {
        if (const int* i = std::get_if<int>(&arg)) {
            w.Int(*i);
        } else {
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
    // The observers point at this object, so they are removed before anything they use goes away.
    detach();
    if (trace_) std::fclose(trace_);
}

bool CallLog::openTrace(const std::string& path, std::string* error) {
    // Opened before the earlier trace is closed, so a failure here leaves that one running. Append
    // mode keeps what the file already held.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        if (error) *error = "cannot open trace file " + engine::quotedPath(path) + ": " + std::strerror(errno);
        return false;
    }
    if (trace_) std::fclose(trace_);
    trace_ = f;
    return true;
}

void CallLog::attach() {
    // The observers capture this, so the log must stay alive until detach has run.
    engine::Platform::setObserver([this](const engine::PlatformCall& call) { recordPlatformCall(call); });
    engine::Platform::setUrlObserver([this](const std::string& url) { recordUrl(url); });
    engine::AudioEngine::setPlayObserver([this](const std::string& path) { recordSound(path); });
    attached_ = true;
}

void CallLog::detach() {
    // Without this test, destroying a log that was never attached would clear observers set by
    // someone else.
    if (!attached_) return;
    engine::Platform::setObserver(nullptr);
    engine::Platform::setUrlObserver(nullptr);
    engine::AudioEngine::setPlayObserver(nullptr);
    attached_ = false;
}

void CallLog::recordPlatformCall(const engine::PlatformCall& call) {
    if (keep_) calls_.push_back(call);
    // The call is already kept in memory by now if wanted; without a trace there is no need to
    // build the JSON.
    if (!trace_) return;
    rapidjson::StringBuffer buffer;
    engine::JsonWriter w(buffer);
    w.StartObject();
    w.Key("platform");
    w.StartObject();
    w.Key("class");
    writeString(w, call.classPath);
    writeCallFields(w, call);
    w.EndObject();
    w.EndObject();
    writeTraceLine(buffer.GetString());
}

void CallLog::recordUrl(const std::string& url) {
    if (keep_) urls_.push_back(url);
    if (trace_) writeTraceLine(singleEntry("url", url));
}

void CallLog::recordSound(const std::string& path) {
    if (keep_) sounds_.push_back(path);
    if (trace_) writeTraceLine(singleEntry("sound", path));
}

// Needs an open trace_, which the record methods check first. After a failed write trace_ is null,
// so later entries skip the file but are still kept in memory.
void CallLog::writeTraceLine(const std::string& json) {
    // Flushed per line: the trace must hold what happened even if the run ends mid-script.
    if (std::fputs(json.c_str(), trace_) < 0 || std::fputc('\n', trace_) == EOF || std::fflush(trace_) != 0) {
        engine::logError("trace", std::string("writing the trace failed: ") + std::strerror(errno) + "; tracing stops");
        std::fclose(trace_);
        trace_ = nullptr;
    }
}

// With keeping turned off the three lists are still present, as empty arrays. The class path
// appears only in the trace, not here.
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
