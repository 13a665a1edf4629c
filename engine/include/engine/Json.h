#pragma once
// JSON in and out. Everything the program reads as JSON goes through readJson, whose limits keep
// a hostile file from exhausting the stack or memory; the writer always writes valid UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace engine {

struct JsonLimits {
    size_t maxBytes = 1024 * 1024;
    /// Arrays and objects inside one another; a scalar at the top is depth 0.
    int maxDepth = 32;
};

/// Parses `text` into `doc`. False when the text is over the limits or is not JSON, with the
/// reason in *error ("nested deeper than 32 levels", "not JSON (Missing a comma… at byte 12)").
bool readJson(std::string_view text, rapidjson::Document& doc, const JsonLimits& limits = {},
              std::string* error = nullptr);

/// Nesting depth of JSON text (brackets outside strings), counted without parsing it.
int jsonNestingDepth(std::string_view text);

/// A rapidjson writer whose strings and keys are made valid UTF-8 first (bad bytes become U+FFFD),
/// so every document it writes is valid JSON whatever the text came from.
class JsonWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
    using Base = rapidjson::Writer<rapidjson::StringBuffer>;

  public:
    using Base::Base;

    bool String(const char* text, rapidjson::SizeType length, bool copy = false);
    bool String(const char* text) {
        return String(text, static_cast<rapidjson::SizeType>(std::char_traits<char>::length(text)));
    }
    bool String(const std::string& text) {
        return String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy = false);
    bool Key(const char* text) {
        return Key(text, static_cast<rapidjson::SizeType>(std::char_traits<char>::length(text)));
    }
    bool Key(const std::string& text) {
        return Key(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    }
};

}  // namespace engine
