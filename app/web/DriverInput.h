#pragma once
// What the page's script hands the driver, checked before a run: the program's arguments come as a
// list (so no character of a value can split it into more), and a script writes only inside the
// folder its run is given (its dump, store, calls and capture files are the page's to collect, and
// the data folder and the assets sit beside it).
#include <optional>
#include <string>
#include <vector>

#include "app/ScriptParser.h"

namespace web {

/// The arguments of a JSON array of texts; nothing when `json` is anything else.
std::optional<std::vector<std::string>> argumentsFromJson(const char* json);

/// The first command that names a file outside the working folder (an absolute path, or one
/// with a ".." part), as the error of its line; nothing when every file stays inside.
std::optional<app::ScriptError> fileOutsideRunFolder(const std::vector<app::ScriptCommand>& commands);

}  // namespace web
