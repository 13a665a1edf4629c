// Scripts are typed by people: any text either parses into commands the driver can carry out
// or names one line that is wrong, and never both.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/ScriptParser.h"

namespace {

bool finite(engine::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void checkCommand(const app::ScriptCommand& c) {
    using app::CommandKind;
    // Infinity would pass the comparison with zero, so finiteness is tested as well. NaN fails
    // either test.
    fuzz::require(std::isfinite(c.seconds) && c.seconds >= 0, "times are finite and not negative");
    // Both points are checked whatever the kind, so a command that makes no use of them must still
    // carry finite values there.
    fuzz::require(finite(c.point) && finite(c.to), "points are finite");
    switch (c.kind) {
    case CommandKind::Key:
        fuzz::require(c.key == engine::KeyCode::Back || c.key == engine::KeyCode::LeftAlt, "keys are back or alt");
        break;
    case CommandKind::Set:
    case CommandKind::Press:
    case CommandKind::Capture:
    case CommandKind::Dump:
    case CommandKind::Store:
    case CommandKind::Calls:
        fuzz::require(!c.text.empty(), "names and files are never empty");
        break;
    default:
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const app::ParsedScript script = app::parseScript(text);
    // A text without a newline has one line. One that ends in a newline counts the empty line
    // after it too: "a\nb\n" gives 3.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (script.error) {
        fuzz::require(script.commands.empty(), "a refused script runs nothing");
        fuzz::require(script.error->line >= 1 && script.error->line <= lines, "the error names a line of the text");
        fuzz::require(!script.error->message.empty(), "the error says what is wrong");
        return 0;
    }
    int previous = 0;
    for (const app::ScriptCommand& c : script.commands) {
        fuzz::require(c.line > previous && c.line <= lines, "commands keep their line order");
        previous = c.line;
        checkCommand(c);
    }
    return 0;
}
