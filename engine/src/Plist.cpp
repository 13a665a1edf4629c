/*
 * Reads values out of XML property lists. loadRootDict parses the text into the caller's document,
 * find picks the value element for a key, and the typed readers convert it. An absent key yields
 * an empty node, which the readers turn into nullopt, so lookups can be chained without checks
 * between them.
 */
#include "Plist.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine::plist {

pugi::xml_node loadRootDict(pugi::xml_document& doc, const std::string& text, std::string& error) {
    // load_buffer works on its own copy of the text. The returned node is only a handle into
    // `doc`, which must outlive it.
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        error = std::string("not valid XML (") + parsed.description() + ")";
        return {};
    }
    pugi::xml_node root = doc.child("plist");
    pugi::xml_node dict = root ? root.child("dict") : doc.child("dict");
    if (!dict) error = "no top-level <dict>";
    return dict;
}

pugi::xml_node find(pugi::xml_node dict, std::string_view key) {
    // Looks at direct children only; with duplicate keys the first one wins.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (key == k.child_value()) {
            pugi::xml_node v = k.next_sibling();
            // A key directly followed by another key has no value.
            return (v && std::strcmp(v.name(), "key") != 0) ? v : pugi::xml_node();
        }
    }
    return {};
}

static std::optional<double> parseDouble(const char* s) {
    while (std::isspace(static_cast<unsigned char>(*s))) ++s;
    if (!*s) return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(s, &end);
    while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // The whole text must be a number: " 12 " is accepted, while "12px", blank text, NaN and
    // infinity are not.
    if (end == s || (end && *end) || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<double> number(pugi::xml_node value) {
    std::string_view name = value.name();
    if (name == "real" || name == "integer" || name == "string") return parseDouble(value.child_value());
    return std::nullopt;
}

std::optional<bool> boolean(pugi::xml_node value) {
    std::string_view name = value.name();
    if (name == "true") return true;
    if (name == "false") return false;
    std::string_view v = value.child_value();
    if (name == "string" && (v == "true" || v == "false")) return v == "true";
    if (name == "integer") {
        auto d = parseDouble(value.child_value());
        if (d) return *d != 0;
    }
    return std::nullopt;
}

std::optional<std::string> text(pugi::xml_node value) {
    if (std::string_view(value.name()) != "string") return std::nullopt;
    // An empty <string> gives an empty string, not nullopt.
    return std::string(value.child_value());
}

bool parseNumbers(std::string_view s, float* out, int count) {
    std::string cleaned;
    cleaned.reserve(s.size());
    // Braces and commas become spaces, so "{{1,2},{3,4}}" reads as 1, 2, 3, 4 and the nesting is
    // not checked.
    for (char c : s) cleaned += (c == '{' || c == '}' || c == ',') ? ' ' : c;
    const char* p = cleaned.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        float f = std::strtof(p, &end);
        // Numbers already read stay in `out` on failure, so callers must not use it after false.
        if (end == p || !std::isfinite(f)) return false;
        out[i] = f;
        p = end;
    }
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    return *p == '\0';
}

}  // namespace engine::plist
