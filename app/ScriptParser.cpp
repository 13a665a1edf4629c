/*
 * Turns script text into a list of typed commands, or into a single error with its line number.
 * parseScript cuts the text into lines, skips blank ones and those starting with '#', and hands
 * the others to parseLine, which looks up the first word in the syntax table, splits and counts
 * the arguments, and converts them into the fields that command uses. Failure travels as a
 * non-empty error text, and the first one discards the commands gathered so far. parseStoreValue
 * reads the JSON literals of `set` and of a quoted `type` text.
 */
#include "app/ScriptParser.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <map>
#include <sstream>

#include <rapidjson/document.h>

#include "engine/Json.h"
#include "engine/Quoted.h"

namespace app {
namespace {

// Used when `drag` gives only its four coordinates; at 1/60 s a frame this is 18 frames.
constexpr float kDefaultDragSeconds = 0.3f;

// The argument counts apply after splitting, so the whole value of `set` counts as one. The usage
// text is quoted in the error when the count is wrong.
struct Syntax {
    CommandKind kind;
    size_t minArgs;
    size_t maxArgs;
    const char* usage;
};

const std::map<std::string, Syntax>& syntaxTable() {
    // Built on the first call and shared by later ones. A new command needs an entry here, a case
    // in parseLine and a case in ScriptDriver::execute.
    static const std::map<std::string, Syntax> table = {
        {"wait", {CommandKind::Wait, 1, 1, "wait S"}},
        {"tap", {CommandKind::Tap, 2, 2, "tap X Y"}},
        {"drag", {CommandKind::Drag, 4, 5, "drag X1 Y1 X2 Y2 [S]"}},
        {"down", {CommandKind::Down, 2, 2, "down X Y"}},
        {"move", {CommandKind::Move, 2, 2, "move X Y"}},
        {"up", {CommandKind::Up, 2, 2, "up X Y"}},
        {"cancel", {CommandKind::Cancel, 2, 2, "cancel X Y"}},
        {"press", {CommandKind::Press, 1, 1, "press NAME"}},
        {"key", {CommandKind::Key, 1, 1, "key back|alt"}},
        {"video-complete", {CommandKind::VideoComplete, 0, 0, "video-complete"}},
        {"background", {CommandKind::Background, 0, 0, "background"}},
        {"foreground", {CommandKind::Foreground, 0, 0, "foreground"}},
        {"set", {CommandKind::Set, 2, 2, "set KEY VALUE"}},
        {"capture", {CommandKind::Capture, 1, 1, "capture FILE"}},
        {"dump", {CommandKind::Dump, 1, 1, "dump FILE"}},
        {"store", {CommandKind::Store, 1, 1, "store FILE"}},
        {"calls", {CommandKind::Calls, 1, 1, "calls FILE"}},
        {"gameseed", {CommandKind::GameSeed, 1, 1, "gameseed N"}},
        {"scores-sync", {CommandKind::ScoresSync, 0, 0, "scores-sync"}},
        {"type", {CommandKind::Type, 1, 1, "type \"TEXT\"|enter|backspace|escape"}},
    };
    return table;
}

// A carriage return counts as blank, so files with CRLF line ends parse the same. A newline need
// not be listed, because getline has already removed it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    // For a string of blanks alone b has reached e, and the result is empty.
    return s.substr(b, e - b);
}

std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !isBlank(s[i])) ++i;
        // Trailing blanks leave i equal to start at the end of the string; the test keeps that
        // from adding an empty word.
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// `set`'s value is the rest of the line after the key, so a string may hold blanks.
std::vector<std::string> splitSetArgs(const std::string& rest) {
    const std::string r = trim(rest);
    size_t k = 0;
    while (k < r.size() && !isBlank(r[k])) ++k;
    std::vector<std::string> args;
    // `name  "Ann  Lee"` gives `name` and `"Ann  Lee"`, with the blanks inside the quotes kept. A
    // key alone gives one argument, which parseLine then reports as a missing one.
    if (k > 0) args.push_back(r.substr(0, k));
    const std::string value = trim(r.substr(k));
    if (!value.empty()) args.push_back(value);
    return args;
}

// strtof rather than from_chars: the web toolchain's library has no floating-point from_chars.
// What from_chars would refuse is refused first: blanks, a second sign, hexadecimal.
std::optional<float> parseNumber(const std::string& word) {
    const char* begin = word.c_str();
    const char* end = begin + word.size();
    // strtof would take a leading plus itself; stepping over it here lets the next test refuse
    // `++5` while `+5` still gives 5.
    if (begin != end && *begin == '+') ++begin;
    if (begin == end || *begin == '+' || std::isspace(static_cast<unsigned char>(*begin)) ||
        word.find_first_of("xX") != std::string::npos)
        return std::nullopt;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // make a good number look bad.
    errno = 0;
    char* stop = nullptr;
    const float value = std::strtof(begin, &stop);
    // Each test catches something different: `3px` stops before the end, `1e50` is out of a
    // float's range, and `inf` and `nan` parse in full but are not finite.
    if (stop != end || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Seconds for `wait` and `drag`: empty when fine, else why not.
std::string checkSeconds(const char* command, float seconds, const std::string& given) {
    // Relies on parseNumber having refused NaN, for which both comparisons would be false. A value
    // of exactly kMaxWaitSeconds is allowed, and `given` repeats the number as the script wrote
    // it.
    if (seconds < 0) return std::string(command) + " wants seconds of 0 or more, not " + given;
    if (seconds > kMaxWaitSeconds)
        return std::string(command) + " wants at most " + std::to_string(int(kMaxWaitSeconds)) + " seconds, not " + given;
    return {};
}

// A control byte in a file name is never meant: a NUL would cut the name short where the
// system reads it, and the others hide in every listing.
bool hasControlByte(const std::string& name) {
    for (const char ch : name) {
        // Where char is signed, the bytes of a UTF-8 name above 0x7f are negative and would count
        // as below 0x20; the cast keeps such names allowed.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

// The command is meaningful only while the error is empty; after a failure it may be partly
// filled.
struct LineParse {
    ScriptCommand command;
    std::string error;
};

// Expects a line that is neither blank nor a remark, since parseScript has skipped those. The
// command's line number is left for parseScript to set.
LineParse parseLine(const std::string& line) {
    LineParse out;
    const std::string body = trim(line);
    size_t nameEnd = 0;
    while (nameEnd < body.size() && !isBlank(body[nameEnd])) ++nameEnd;
    const std::string name = body.substr(0, nameEnd);
    const auto found = syntaxTable().find(name);
    if (found == syntaxTable().end()) {
        out.error = "unknown command " + engine::quoted(name);
        return out;
    }
    const Syntax& syntax = found->second;
    const std::string rest = body.substr(nameEnd);
    std::vector<std::string> args = syntax.kind == CommandKind::Set ? splitSetArgs(rest) : splitWords(rest);
    // A typed text may hold blanks: it is the rest of the line.
    if (syntax.kind == CommandKind::Type && !trim(rest).empty()) args = {trim(rest)};
    // The cases below index args and numbers without further checks and depend on this test.
    // `type` with nothing after it still has an empty list here and is reported as missing its
    // argument.
    if (args.size() < syntax.minArgs || args.size() > syntax.maxArgs) {
        out.error = std::string(args.size() < syntax.minArgs ? "missing argument" : "too many arguments") +
                    ": the form is '" + syntax.usage + "'";
        return out;
    }

    ScriptCommand& c = out.command;
    c.kind = syntax.kind;
    std::vector<float> numbers;
    // Converts the arguments in order, so numbers[i] belongs to args[i]. It stops at the first bad
    // one with the error already set, and the caller only has to return.
    auto numeric = [&]() {
        for (const std::string& a : args) {
            const auto n = parseNumber(a);
            if (!n) {
                out.error = engine::quoted(a) + " is not a number";
                return false;
            }
            numbers.push_back(*n);
        }
        return true;
    };

    switch (c.kind) {
    case CommandKind::Wait:
        if (!numeric()) return out;
        out.error = checkSeconds("wait", numbers[0], args[0]);
        if (!out.error.empty()) return out;
        c.seconds = numbers[0];
        break;
    case CommandKind::Tap:
    case CommandKind::Down:
    case CommandKind::Move:
    case CommandKind::Up:
    case CommandKind::Cancel:
        if (!numeric()) return out;
        c.point = {numbers[0], numbers[1]};
        break;
    case CommandKind::Drag:
        if (!numeric()) return out;
        c.point = {numbers[0], numbers[1]};
        c.to = {numbers[2], numbers[3]};
        c.seconds = numbers.size() > 4 ? numbers[4] : kDefaultDragSeconds;
        // The default is not checked, and args[4] exists only when the fifth argument was given.
        if (numbers.size() > 4) out.error = checkSeconds("drag", c.seconds, args[4]);
        if (!out.error.empty()) return out;
        break;
    case CommandKind::Key:
        if (args[0] == "back") {
            c.key = engine::KeyCode::Back;
        } else if (args[0] == "alt") {
            c.key = engine::KeyCode::LeftAlt;
        } else {
            out.error = "key wants back or alt, not " + engine::quoted(args[0]);
            return out;
        }
        break;
    case CommandKind::Set: {
        c.text = args[0];
        std::string why;
        const auto value = parseStoreValue(args[1], &why);
        if (!value) {
            // A plain key reads better bare; anything odd in it is shown escaped.
            const std::string key = engine::quoted(args[0]) == "'" + args[0] + "'" ? args[0] : engine::quoted(args[0]);
            out.error = "set " + key + ": " + why;
            return out;
        }
        c.value = *value;
        break;
    }
    case CommandKind::Capture:
    case CommandKind::Dump:
    case CommandKind::Store:
    case CommandKind::Calls:
        if (hasControlByte(args[0])) {
            out.error = name + " wants a file name without control characters, not " + engine::quotedPath(args[0]);
            return out;
        }
        c.text = args[0];
        break;
    case CommandKind::Press:
        c.text = args[0];
        break;
    case CommandKind::GameSeed: {
        uint32_t seed = 0;
        const char* end = args[0].data() + args[0].size();
        // from_chars skips no blanks and accepts no sign for an unsigned type, so `-1` and `+1`
        // fail. `4294967296` is out of range, and `12a` leaves stop short of the end.
        const auto [stop, ec] = std::from_chars(args[0].data(), end, seed);
        if (ec != std::errc() || stop != end) {
            out.error = "gameseed wants a whole number from 0 to 4294967295, not " + engine::quoted(args[0]);
            return out;
        }
        c.seed = seed;
        break;
    }
    case CommandKind::Type: {
        static const std::map<std::string, engine::Director::TextEdit> keys = {
            {"enter", engine::Director::TextEdit::Submit},
            {"backspace", engine::Director::TextEdit::Erase},
            {"escape", engine::Director::TextEdit::Cancel}};
        // The bare words are tried first. `type enter` submits, while `type "enter"` still carries
        // its quotes here, matches no key and inserts the word.
        if (const auto key = keys.find(args[0]); key != keys.end()) {
            c.edit = key->second;
            break;
        }
        std::string why;
        // front() needs a non-empty argument, which the trimming and the count check above
        // guarantee. Without an opening quote the parser is not tried, so `type 5` is refused
        // rather than read as a number.
        const auto value = args[0].front() == '"' ? parseStoreValue(args[0], &why) : std::nullopt;
        const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
        if (!text) {
            out.error = "type wants a JSON string, enter, backspace or escape, not " + engine::quoted(args[0]);
            return out;
        }
        c.edit = engine::Director::TextEdit::Insert;
        c.text = *text;
        break;
    }
    // These take no arguments, so the kind set above is the whole command.
    case CommandKind::VideoComplete:
    case CommandKind::Background:
    case CommandKind::Foreground:
    case CommandKind::ScoresSync:
        break;
    }
    return out;
}

}  // namespace

std::string ScriptError::toString() const { return "script line " + std::to_string(line) + ": " + message; }

std::optional<engine::KeyValueStore::Value> parseStoreValue(const std::string& json, std::string* error) {
    // The caller may pass a null error pointer when it does not want the reason.
    auto fail = [&](const std::string& why) -> std::optional<engine::KeyValueStore::Value> {
        if (error) *error = why;
        return std::nullopt;
    };
    // A value is one literal; a deep array is refused before the parser sees it.
    constexpr engine::JsonLimits kValueLimits{kMaxScriptLineBytes, 8};
    rapidjson::Document doc;
    std::string why;
    if (!engine::readJson(json, doc, kValueLimits, &why)) {
        // readJson's reason already says "not JSON (...)" when the text does not parse.
        return fail(engine::quoted(json) + (why.rfind("not JSON", 0) == 0 ? " is " : " is not JSON: ") + why);
    }
    // The order goes from what can be stored to what needs an explanation. `7` is kept as an int,
    // `1.5` and `1.0` are doubles and refused as not whole, and `2147483648` is a whole number but
    // one too large for an int. null, arrays and objects fall through to the last line.
    if (doc.IsBool()) return doc.GetBool();
    if (doc.IsInt()) return doc.GetInt();
    if (doc.IsString()) return std::string(doc.GetString(), doc.GetStringLength());
    if (doc.IsNumber())
        return fail(doc.IsDouble() ? engine::quoted(json) + " is not a whole number; only ints are stored"
                                   : engine::quoted(json) + " does not fit a 32-bit int");
    return fail(engine::quoted(json) + " is not an int, true, false or a string");
}

// All or nothing: the result holds every command or an error and no commands, so a script with a
// mistake on its last line does not start to run. Empty text gives neither commands nor an error.
ParsedScript parseScript(const std::string& text) {
    ParsedScript out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and remarks are skipped, so the number matches what an editor
        // shows.
        ++number;
        // Measured on the raw line, so blanks at its ends count and an overlong remark is refused
        // too.
        if (line.size() > kMaxScriptLineBytes) {
            out.commands.clear();
            out.error = ScriptError{number, "the line is " + std::to_string(line.size()) + " bytes; a script line may be at most " +
                                                std::to_string(kMaxScriptLineBytes)};
            return out;
        }
        const std::string body = trim(line);
        if (body.empty() || body[0] == '#') continue;
        LineParse parsed = parseLine(body);
        if (!parsed.error.empty()) {
            out.commands.clear();
            out.error = ScriptError{number, parsed.error};
            return out;
        }
        parsed.command.line = number;
        out.commands.push_back(std::move(parsed.command));
    }
    return out;
}

}  // namespace app
