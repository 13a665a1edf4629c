#pragma once
// Reading Apple XML property lists (frame lists, particle descriptions) with pugixml.
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace engine::plist {

/// Parses the text and returns its top-level <dict>; an empty node and `error` set otherwise.
pugi::xml_node loadRootDict(pugi::xml_document& doc, const std::string& text, std::string& error);

/// The value element that follows <key>key</key> in a <dict>; empty when absent.
pugi::xml_node find(pugi::xml_node dict, std::string_view key);

/// A finite number from <real>, <integer> or a numeric <string>.
std::optional<double> number(pugi::xml_node value);
/// <true/>, <false/>, or an integer / "true" / "false" written as text.
std::optional<bool> boolean(pugi::xml_node value);
std::optional<std::string> text(pugi::xml_node value);

/// Reads exactly `count` finite numbers from a brace string such as "{{1,2},{3,4}}".
bool parseNumbers(std::string_view s, float* out, int count);

}  // namespace engine::plist
