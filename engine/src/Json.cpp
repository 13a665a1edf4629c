/*
 * Reads JSON under size and nesting limits, and writes it with strings repaired to valid UTF-8.
 * readJson checks the byte count, then scans for depth, and only then lets RapidJSON build the
 * document, so a text over a limit leaves doc untouched. When writing, values and keys go through
 * the same repair.
 */
#include "engine/Json.h"

#include <algorithm>

#include <rapidjson/error/en.h>

#include "engine/Utf8.h"

namespace engine {

// Counts open brackets in one pass. Those inside strings are skipped: {"a":["[["]} gives 2. Kinds
// aren't matched, as malformed text is left for the parser to reject.
int jsonNestingDepth(std::string_view text) {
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
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                deepest = std::max(deepest, ++depth);
                break;
            case ']':
            case '}':
                // A stray closer must not push depth below zero, or later openers would be
                // undercounted.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

bool readJson(std::string_view text, rapidjson::Document& doc, const JsonLimits& limits, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (text.size() > limits.maxBytes)
        return fail("larger than " + std::to_string(limits.maxBytes) + " bytes (" +
                    std::to_string(text.size()) + ")");
    // The depth is bounded before parsing: what reads the document afterwards may recurse too.
    if (jsonNestingDepth(text) > limits.maxDepth)
        return fail("nested deeper than " + std::to_string(limits.maxDepth) + " levels");
    // The iterative parser doesn't recurse, so nesting costs no call stack here.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        return fail(std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) +
                    " at byte " + std::to_string(doc.GetErrorOffset()) + ")");
    }
    return true;
}

bool JsonWriter::String(const char* text, rapidjson::SizeType length, bool copy) {
    const std::string_view view(text, length);
    if (isValidUtf8(view)) return Base::String(text, length, copy);
    const std::string valid = toValidUtf8(view);
    // The repaired text dies on return, so copy is true whatever the caller asked for.
    return Base::String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()), true);
}

bool JsonWriter::Key(const char* text, rapidjson::SizeType length, bool copy) {
    return String(text, length, copy);
}

}  // namespace engine
