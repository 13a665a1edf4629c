/*
 * Builds complete responses in layers. jsonReply opens and closes the outer object, so a callback
 * writes only keys and values inside it; refusal adds the reason for the log, and retryLater adds
 * a Retry-After header to a refusal.
 */
#pragma once
// Building the API's JSON answers.
#include "server/Api.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>

namespace scores {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Passes the length because a string_view need not end in a NUL.
inline void writeString(JsonWriter& w, std::string_view s) {
    w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
}

/// A response whose body one JSON object built by `fill`.
inline ApiResponse jsonReply(int status, const std::function<void(JsonWriter&)>& fill) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    fill(w);
    w.EndObject();
    ApiResponse r;
    r.status = status;
    r.body = buffer.GetString();
    return r;
}

/// A refusal: `{"error": reason}`.
inline ApiResponse refusal(int status, std::string reason) {
    ApiResponse r = jsonReply(status, [&](JsonWriter& w) {
        w.Key("error");
        writeString(w, reason);
    });
    // Moved only after the body is built, since the callback reads `reason` by reference.
    r.error = std::move(reason);
    return r;
}

inline ApiResponse retryLater(int status, std::string reason, int seconds) {
    ApiResponse r = refusal(status, std::move(reason));
    r.headers.emplace_back("Retry-After", std::to_string(seconds));
    return r;
}

} // namespace scores
