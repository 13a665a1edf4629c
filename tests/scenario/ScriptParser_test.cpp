// The script language: what each good line means and what each bad line says.
#include <gtest/gtest.h>

#include "app/ScriptParser.h"

namespace {

using app::CommandKind;
using app::parseScript;
using engine::KeyValueStore;
using engine::Vec2;

// What a good line must parse to. Members the command does not use stay at zero or empty and are
// compared all the same, so a parser that leaves stray values behind is caught.
struct GoodLine {
    const char* line;
    CommandKind kind;
    Vec2 point;
    Vec2 to;
    float seconds;
    std::string text;
};

TEST(ScriptParser, GoodLinesOfEveryCommand) {
    // A drag without a fifth number takes 0.3 seconds. Both 0 and 600 are allowed, so the limits
    // are inclusive. Signs are accepted in front of coordinates, "+7" among them. The last line
    // has blanks and a tab in front and a carriage return at the end, as in a file with Windows
    // line ends, and all of these are trimmed.
    const GoodLine cases[] = {
        {"wait 2", CommandKind::Wait, {}, {}, 2.0f, ""},
        {"wait 0.25", CommandKind::Wait, {}, {}, 0.25f, ""},
        {"wait 0", CommandKind::Wait, {}, {}, 0.0f, ""},
        {"wait 600", CommandKind::Wait, {}, {}, 600.0f, ""},
        {"tap 400 974.3", CommandKind::Tap, {400, 974.3f}, {}, 0, ""},
        {"tap -5 +7", CommandKind::Tap, {-5, 7}, {}, 0, ""},
        {"drag 290 267.5 400 604.3 0.4", CommandKind::Drag, {290, 267.5f}, {400, 604.3f}, 0.4f, ""},
        {"drag 1 2 3 4", CommandKind::Drag, {1, 2}, {3, 4}, 0.3f, ""},
        {"drag 1 2 3 4 600", CommandKind::Drag, {1, 2}, {3, 4}, 600.0f, ""},
        {"down 1 2", CommandKind::Down, {1, 2}, {}, 0, ""},
        {"move 3 4", CommandKind::Move, {3, 4}, {}, 0, ""},
        {"up 5 6", CommandKind::Up, {5, 6}, {}, 0, ""},
        {"cancel 7 8", CommandKind::Cancel, {7, 8}, {}, 0, ""},
        {"press moves", CommandKind::Press, {}, {}, 0, "moves"},
        {"video-complete", CommandKind::VideoComplete, {}, {}, 0, ""},
        {"background", CommandKind::Background, {}, {}, 0, ""},
        {"foreground", CommandKind::Foreground, {}, {}, 0, ""},
        {"capture moves.png", CommandKind::Capture, {}, {}, 0, "moves.png"},
        {"dump out/moves.json", CommandKind::Dump, {}, {}, 0, "out/moves.json"},
        {"store store.json", CommandKind::Store, {}, {}, 0, "store.json"},
        {"calls /tmp/calls.json", CommandKind::Calls, {}, {}, 0, "/tmp/calls.json"},
        {"  \t tap 1 2  \r", CommandKind::Tap, {1, 2}, {}, 0, ""},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.line);
        const app::ParsedScript parsed = parseScript(c.line);
        // The error text is printed when a line is refused, and stopping here keeps the lines
        // below from indexing an empty list.
        ASSERT_FALSE(parsed.error) << parsed.error->toString();
        ASSERT_EQ(parsed.commands.size(), 1u);
        const app::ScriptCommand& cmd = parsed.commands[0];
        EXPECT_EQ(cmd.kind, c.kind);
        // Lines are counted from 1, as the error messages show them.
        EXPECT_EQ(cmd.line, 1);
        // Compared with a small tolerance, because values such as 974.3 have no exact binary form.
        EXPECT_FLOAT_EQ(cmd.point.x, c.point.x);
        EXPECT_FLOAT_EQ(cmd.point.y, c.point.y);
        EXPECT_FLOAT_EQ(cmd.to.x, c.to.x);
        EXPECT_FLOAT_EQ(cmd.to.y, c.to.y);
        EXPECT_FLOAT_EQ(cmd.seconds, c.seconds);
        EXPECT_EQ(cmd.text, c.text);
    }
}

TEST(ScriptParser, GameSeedsTakeTheWhole32BitRange) {
    // The largest, 4294967295, is 2^32 - 1 and does not fit a signed 32-bit int, so the seed has
    // to stay unsigned all the way from the text to the command.
    for (uint32_t seed : {0u, 77u, 4294967295u}) {
        const app::ParsedScript parsed = parseScript("gameseed " + std::to_string(seed));
        ASSERT_FALSE(parsed.error) << parsed.error->toString();
        // at(0) throws on an empty list, which fails the test in place of undefined behaviour.
        EXPECT_EQ(parsed.commands.at(0).kind, CommandKind::GameSeed);
        EXPECT_EQ(parsed.commands.at(0).seed, seed);
    }
}

TEST(ScriptParser, KeyNames) {
    const app::ParsedScript parsed = parseScript("key back\nkey alt\n");
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.commands.size(), 2u);
    EXPECT_EQ(parsed.commands[0].key, engine::KeyCode::Back);
    // The script's short word "alt" stands for the left Alt key.
    EXPECT_EQ(parsed.commands[1].key, engine::KeyCode::LeftAlt);
}

TEST(ScriptParser, TypeTakesAJsonStringOrAKey) {
    using Edit = engine::Director::TextEdit;
    // A quoted argument is decoded as a JSON string and inserted; the three bare words are editing
    // keys.
    const app::ParsedScript parsed = parseScript("type \"Ann \\u00e9\"\ntype enter\ntype backspace\ntype escape\n");
    ASSERT_FALSE(parsed.error) << parsed.error->toString();
    ASSERT_EQ(parsed.commands.size(), 4u);
    EXPECT_EQ(parsed.commands[0].edit, Edit::Insert);
    EXPECT_EQ(parsed.commands[0].text, "Ann \xC3\xA9");
    EXPECT_EQ(parsed.commands[1].edit, Edit::Submit);
    EXPECT_EQ(parsed.commands[2].edit, Edit::Erase);
    EXPECT_EQ(parsed.commands[3].edit, Edit::Cancel);
}

// The JSON literal decides the type that is stored: digits give an int, true and false a bool,
// quotes a string. The key plays no part in that choice.
TEST(ScriptParser, SetValuesAreTypedJsonLiterals) {
    struct Case {
        const char* line;
        std::string key;
        KeyValueStore::Value value;
    };
    // 2147483647 is the largest value a 32-bit int holds. In the endless_progress line the script
    // itself contains "{\"cells\":[]}", quotes and backslashes included, and what gets stored is
    // {"cells":[]}. The three blanks before the next value and the two after it are dropped, while
    // the escaped tab inside the quotes is kept. An empty string is a proper value, unlike a
    // missing one.
    const Case cases[] = {
        {"set coins 299", "coins", 299},
        {"set coins -1", "coins", -1},
        {"set coins 2147483647", "coins", 2147483647},
        {"set tutorial_completed true", "tutorial_completed", true},
        {"set sound_enabled false", "sound_enabled", false},
        {"set name \"two words\"", "name", std::string("two words")},
        // The value is the rest of the line: blanks inside JSON and around it are fine.
        {"set endless_progress \"{\\\"cells\\\":[]}\"", "endless_progress", std::string("{\"cells\":[]}")},
        {"set endless_progress   \"a\\tb\"  ", "endless_progress", std::string("a\tb")},
        {"set empty \"\"", "empty", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const app::ParsedScript parsed = parseScript(c.line);
        ASSERT_FALSE(parsed.error) << parsed.error->toString();
        ASSERT_EQ(parsed.commands.size(), 1u);
        EXPECT_EQ(parsed.commands[0].kind, CommandKind::Set);
        EXPECT_EQ(parsed.commands[0].text, c.key);
        // Compares the type along with the content, so a value stored under the wrong type does
        // not pass.
        EXPECT_EQ(parsed.commands[0].value, c.value);
    }
}

TEST(ScriptParser, CommentsAndBlankLinesKeepLineNumbers) {
    const app::ParsedScript parsed = parseScript("# a moves game\n\n   # indented comment\nwait 2\n\t\npress moves\n");
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.commands.size(), 2u);
    EXPECT_EQ(parsed.commands[0].line, 4);
    EXPECT_EQ(parsed.commands[1].line, 6);
}

// A script without commands is valid, whether it is empty, blank or all comment: no error and an
// empty list.
TEST(ScriptParser, EmptyScriptHasNoCommands) {
    for (const char* text : {"", "\n\n", "# only a comment"}) {
        const app::ParsedScript parsed = parseScript(text);
        EXPECT_FALSE(parsed.error);
        EXPECT_TRUE(parsed.commands.empty());
    }
}

TEST(ScriptParser, BadLinesNameTheLineAndTheFault) {
    struct Case {
        const char* script;
        const char* message;  // the whole error text
    };
    // Command and key names are case-sensitive, so TAP and Back are refused. Numbers must be
    // finite and use up the whole word: nan, inf and 2x all fail. An argument is quoted back as it
    // was written, so 1e9 is not turned into 1000000000. 600.5 is just past the limit that the
    // good lines still reach with 600, and 4294967296 is one more than the largest seed.
    const Case cases[] = {
        {"jump 1 2", "script line 1: unknown command 'jump'"},
        {"wait 1\n\nTAP 1 2", "script line 3: unknown command 'TAP'"},
        {"wait", "script line 1: missing argument: the form is 'wait S'"},
        {"tap 1", "script line 1: missing argument: the form is 'tap X Y'"},
        {"drag 1 2 3", "script line 1: missing argument: the form is 'drag X1 Y1 X2 Y2 [S]'"},
        {"tap 1 2 3", "script line 1: too many arguments: the form is 'tap X Y'"},
        {"background now", "script line 1: too many arguments: the form is 'background'"},
        {"press", "script line 1: missing argument: the form is 'press NAME'"},
        {"set coins", "script line 1: missing argument: the form is 'set KEY VALUE'"},
        {"capture", "script line 1: missing argument: the form is 'capture FILE'"},
        {"wait soon", "script line 1: 'soon' is not a number"},
        {"tap 1 2x", "script line 1: '2x' is not a number"},
        {"tap nan 2", "script line 1: 'nan' is not a number"},
        {"tap inf 2", "script line 1: 'inf' is not a number"},
        {"drag 1 2 3 4 fast", "script line 1: 'fast' is not a number"},
        {"wait -1", "script line 1: wait wants seconds of 0 or more, not -1"},
        {"drag 1 2 3 4 -0.5", "script line 1: drag wants seconds of 0 or more, not -0.5"},
        // Once ran for hours, in the page inside one call.
        {"wait 600.5", "script line 1: wait wants at most 600 seconds, not 600.5"},
        {"wait 1e9", "script line 1: wait wants at most 600 seconds, not 1e9"},
        {"drag 1 2 3 4 601", "script line 1: drag wants at most 600 seconds, not 601"},
        {"key home", "script line 1: key wants back or alt, not 'home'"},
        {"key Back", "script line 1: key wants back or alt, not 'Back'"},
        {"type", "script line 1: missing argument: the form is 'type \"TEXT\"|enter|backspace|escape'"},
        {"type Ann", "script line 1: type wants a JSON string, enter, backspace or escape, not 'Ann'"},
        {"type 12", "script line 1: type wants a JSON string, enter, backspace or escape, not '12'"},
        {"type \"open", "script line 1: type wants a JSON string, enter, backspace or escape, not '\"open'"},
        {"gameseed -1", "script line 1: gameseed wants a whole number from 0 to 4294967295, not '-1'"},
        {"gameseed 4294967296", "script line 1: gameseed wants a whole number from 0 to 4294967295, not '4294967296'"},
        {"gameseed 7.5", "script line 1: gameseed wants a whole number from 0 to 4294967295, not '7.5'"},
        {"gameseed", "script line 1: missing argument: the form is 'gameseed N'"},
        {"scores-sync now", "script line 1: too many arguments: the form is 'scores-sync'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const app::ParsedScript parsed = parseScript(c.script);
        // Checked first because the line below dereferences the error.
        ASSERT_TRUE(parsed.error);
        EXPECT_EQ(parsed.error->toString(), c.message);
        EXPECT_TRUE(parsed.commands.empty()) << "nothing of a bad script may run";
    }
}

// Error texts end up on a terminal or in a log. Control bytes and bytes outside ASCII are
// therefore shown as \x escapes, and a long argument is cut short.
TEST(ScriptParser, HostileLinesAreEchoedEscapedAndShort) {
    struct Case {
        // A std::string and not a C string, as some of these scripts contain a NUL byte that would
        // end a C string early.
        std::string script;
        std::string message;  // the start of the error text
    };
    const std::string deep(200000, '[');
    // The explicit lengths keep the NUL in the text: "wait 0.1" is 8 characters and the NUL makes
    // 9, and the capture line comes to 17 the same way. An echoed argument stops after 80 bytes,
    // followed by an ellipsis and its full size. In the last case "set x " adds 6 bytes to 307200
    // digits, giving 307206, which is over the limit of 262144; that message reports only the
    // sizes and echoes nothing.
    const Case cases[] = {
        {std::string("wait 0.1\0", 9), "script line 1: '0.1\\x00' is not a number"},
        {"tap \x1b[2J\x1b[31m 2", "script line 1: '\\x1b[2J\\x1b[31m' is not a number"},
        {"jump\xff\xfe", "script line 1: unknown command 'jump\\xff\\xfe'"},
        {"key " + std::string(100000, 'b'), "script line 1: key wants back or alt, not '" + std::string(80, 'b') + "\xE2\x80\xA6' (100000 bytes)"},
        {"set name\x07 5x", "script line 1: set 'name\\x07': '5x' is not JSON ("},
        // A NUL once cut the file name short where it was opened.
        {std::string("capture shot\0.png", 17), "script line 1: capture wants a file name without control characters, not 'shot\\x00.png'"},
        {"dump a\x1b[2Jb", "script line 1: dump wants a file name without control characters, not 'a\\x1b[2Jb'"},
        {"store s\x7f", "script line 1: store wants a file name without control characters, not 's\\x7f'"},
        {"calls c\x01", "script line 1: calls wants a file name without control characters, not 'c\\x01'"},
        // A value this deep once overflowed the parser's stack.
        {"set coins " + deep, "script line 1: set coins: '" + std::string(80, '[') + "\xE2\x80\xA6' (200000 bytes) is not JSON: nested deeper than 8 levels"},
        {"wait 1\nset x " + std::string(300 * 1024, '7'), "script line 2: the line is 307206 bytes; a script line may be at most 262144"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const app::ParsedScript parsed = parseScript(c.script);
        ASSERT_TRUE(parsed.error);
        const std::string text = parsed.error->toString();
        // Only the start is compared, since some messages go on with the JSON parser's own words,
        // as after the opening bracket in the set case.
        EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
        // Inputs of up to 307213 bytes must still give a message of less than 400.
        EXPECT_LT(text.size(), 400u);
    }
}

TEST(ScriptParser, BadSetValuesAreRefused) {
    struct Case {
        const char* value;
        const char* says;  // a part of the message
    };
    // There are three steps of refusal. First the whole rest of the line must be one JSON value,
    // so "1 2" and "299abc" fail. Then a number must be written as a whole number that fits: 1e3
    // equals 1000 but is refused for its form, and 4294967296 for its size. Last, null, arrays and
    // objects are good JSON but of a kind that cannot be set.
    const Case cases[] = {
        {"{", "is not JSON"},
        {"yes", "is not JSON"},
        {"299abc", "is not JSON"},
        {"\"unterminated", "is not JSON"},
        {"1 2", "is not JSON"},
        {"1.5", "not a whole number"},
        {"1e3", "not a whole number"},
        {"4294967296", "does not fit a 32-bit int"},
        {"null", "is not an int, true, false or a string"},
        {"[1]", "is not an int, true, false or a string"},
        {"{\"a\":1}", "is not an int, true, false or a string"},
    };
    for (const Case& c : cases) {
        const std::string script = std::string("wait 1\nset coins ") + c.value;
        SCOPED_TRACE(script);
        const app::ParsedScript parsed = parseScript(script);
        ASSERT_TRUE(parsed.error);
        EXPECT_EQ(parsed.error->line, 2);
        const std::string text = parsed.error->toString();
        // The start is the same for all of these faults and names both the line and the key; only
        // the part after it depends on the value.
        EXPECT_EQ(text.rfind("script line 2: set coins: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

}  // namespace
