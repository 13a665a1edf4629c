#pragma once
// The driver's script language: one command a line, parsed whole before anything runs so a bad
// line costs nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Types.h"

namespace app {

enum class CommandKind {
    Wait, Tap, Drag, Down, Move, Up, Cancel, Press, Key, VideoComplete, Background, Foreground,
    Set, Capture, Dump, Store, Calls, GameSeed, ScoresSync, Type,
};

struct ScriptCommand {
    CommandKind kind = CommandKind::Wait;
    /// 1-based line in the script, for messages.
    int line = 0;
    /// wait: seconds; drag: the move time.
    float seconds = 0;
    /// tap/down/move/up/cancel: the point; drag: from.
    engine::Vec2 point;
    /// drag: to.
    engine::Vec2 to;
    /// press: the node name; set: the key; capture/dump/store/calls: the file; type: the text.
    std::string text;
    engine::KeyCode key = engine::KeyCode::None;
    /// type: what it does to the open text field (Insert: `text`).
    engine::Director::TextEdit edit = engine::Director::TextEdit::Insert;
    /// gameseed: the seed the next game deals from.
    uint32_t seed = 0;
    engine::KeyValueStore::Value value;
};

struct ScriptError {
    int line = 0;
    std::string message;
    /// "script line N: message"
    std::string toString() const;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;
};

/// Far beyond any script we write, and small enough that reading one is never a memory hazard.
constexpr size_t kMaxScriptBytes = 8 * 1024 * 1024;
/// Room for a `set` of the largest saved game, escaped.
constexpr size_t kMaxScriptLineBytes = 256 * 1024;
/// The longest `wait` or `drag`: four timed games, and a line that ends within minutes, even in
/// the page, where a whole run is one call.
constexpr float kMaxWaitSeconds = 600;

ParsedScript parseScript(const std::string& text);

/// The text of a script file, or nothing with one line of why in *error: it cannot be read, is
/// not a plain file... or is longer than kMaxScriptBytes (a device such as /dev/zero never ends).
std::optional<std::string> readScriptFile(const std::string& path, std::string* error);

/// A JSON literal for `set`: an int, true/false or a string; anything else explains itself.
std::optional<engine::KeyValueStore::Value> parseStoreValue(const std::string& json, std::string* error);

}  // namespace app
