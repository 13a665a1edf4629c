/*
 * Turns the page's argument text into a list of strings or nothing, and separately searches a
 * script's commands for the first file name leading out of the run folder. Names are judged by
 * their text alone, without touching the disk.
 */
#include "app/web/DriverInput.h"

#include <filesystem>

#include "engine/Json.h"
#include "engine/Quoted.h"

namespace web {

std::optional<std::vector<std::string>> argumentsFromJson(const char* json) {
    rapidjson::Document doc;
    if (!json || !engine::readJson(json, doc) || !doc.IsArray()) return std::nullopt;
    std::vector<std::string> args;
    for (const auto& value : doc.GetArray()) {
        // One value that is no string refuses the whole list; [] gives an empty list, not nothing.
        if (!value.IsString()) return std::nullopt;
        args.emplace_back(value.GetString(), value.GetStringLength());
    }
    return args;
}

namespace {

// A kind not listed here skips the folder check, so a new command that writes to the file in
// `text` must be added.
bool writesAFile(app::CommandKind kind) {
    using app::CommandKind;
    return kind == CommandKind::Capture || kind == CommandKind::Dump || kind == CommandKind::Store ||
           kind == CommandKind::Calls;
}

bool staysInside(const std::string& name) {
    const std::filesystem::path path(name);
    if (path.is_absolute() || path.has_root_path()) return false;
    // A ".." part anywhere refuses the name, so a/../b fails though it ends inside, while a..b
    // passes.
    for (const auto& part : path) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

std::optional<app::ScriptError> fileOutsideRunFolder(const std::vector<app::ScriptCommand>& commands) {
    for (const app::ScriptCommand& c : commands) {
        if (writesAFile(c.kind) && !staysInside(c.text))
            return app::ScriptError{c.line, "the page's driver writes only inside its run folder, not " +
                                                engine::quotedPath(c.text)};
    }
    return std::nullopt;
}

}  // namespace web
