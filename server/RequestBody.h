#pragma once
// A request body that must be one JSON object sent as application/json.
#include "server/Api.h"

#include <rapidjson/document.h>

#include <optional>

namespace scores {

/// The parsed object, or the refusal: 415 for another content type, 400 for a body that is not a
/// JSON object.
std::variant<rapidjson::Document, ApiResponse> jsonBody(const ApiRequest& request);

/// "application/json", with or without parameters such as a charset.
bool isJsonContentType(std::string_view contentType);

/// Every % of the query starts a two-digit escape.
bool wellEncoded(std::string_view query);

/// A query's value by name, percent-decoded; nothing when absent or badly encoded.
std::optional<std::string> queryValue(std::string_view query, std::string_view name);

} // namespace scores
