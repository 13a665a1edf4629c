// The one JSON reader's limits, the writer's UTF-8 repair, and quoting outside text in messages.
#include <gtest/gtest.h>

#include "engine/Json.h"
#include "engine/Quoted.h"
#include "engine/Utf8.h"

namespace {

TEST(JsonNestingDepthTest, IgnoresBracketsInsideStrings) {
    struct Case {
        const char* text;
        int depth;
    };
    // The depth is the most brackets open at once, not a check that they match. In the sixth row
    // the object closes again before two arrays open, giving 2. Closing brackets with nothing open
    // do not push the count below zero, so the last row still reaches 1.
    const Case cases[] = {
        {"", 0},
        {"{}", 1},
        {R"({"cells":[[{"a":1}]]})", 4},
        {R"({"k":"[[[[[[[[[[[["})", 1},
        {R"({"k":"\"[[[[[[[[[["})", 1},  // an escaped quote does not end the string
        {R"({"k":"\\"}[[)", 2},          // an escaped backslash does
        {"]]]][", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::jsonNestingDepth(c.text), c.depth) << c.text;
}

TEST(ReadJsonTest, RefusesTextOverItsLimitsWithoutParsingIt) {
    struct Case {
        const char* what;
        std::string text;
        engine::JsonLimits limits;
        const char* reason;  // empty: accepted
    };
    // RapidJSON's default parser calls itself for each level, so text this deep could use up the
    // stack. That is why the depth is measured before parsing.
    const std::string deepest(200000, '[');
    // The limits are bytes, then depth. The text that is too long is 100 letters and two quotes,
    // hence 102. The NUL case is given its length so that the bytes after the NUL reach the
    // reader.
    const Case cases[] = {
        {"200,000 open brackets", deepest, {}, "nested deeper than 32 levels"},
        {"a million open brackets", std::string(1000000, '['), {}, "nested deeper than 32 levels"},
        {"deep objects", std::string(40, '{'), {1 << 20, 32}, "nested deeper than 32 levels"},
        {"at the depth limit", std::string(3, '[') + std::string(3, ']'), {64, 3}, ""},
        {"one past it", std::string(4, '[') + std::string(4, ']'), {64, 3}, "nested deeper than 3 levels"},
        {"too long", "\"" + std::string(100, 'x') + "\"", {64, 3}, "larger than 64 bytes (102)"},
        {"not JSON", "{\"a\":1,}", {}, "not JSON ("},
        {"a scalar", "17", {}, ""},
        {"a NUL inside", std::string("[1\0]", 4), {}, "not JSON ("},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc;
        std::string error;
        const bool ok = engine::readJson(c.text, doc, c.limits, &error);
        EXPECT_EQ(ok, *c.reason == 0) << c.what << ": " << error;
        if (*c.reason) {
            // Only the start has to match, because the parser's own explanation follows "not JSON
            // (".
            EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.what << ": " << error;
        }
    }
}

TEST(JsonWriterTest, EveryStringAndKeyComesOutAsValidUtf8) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Each byte that cannot be part of valid text becomes one U+FFFD (EF BF BD), so the three
    // bytes of a surrogate give three of them. The split literals keep the "b" from being read as
    // another hex digit.
    const Case cases[] = {
        {"plain", "plain"},
        {"a\xff"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},                            // valid two-byte text passes
        {"\xC3", "\xEF\xBF\xBD"},                                  // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong slash
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        rapidjson::StringBuffer buffer;
        engine::JsonWriter w(buffer);
        w.StartObject();
        w.Key(c.in);
        w.String(c.in.c_str(), static_cast<rapidjson::SizeType>(c.in.size()));
        w.EndObject();
        const std::string text(buffer.GetString(), buffer.GetSize());
        EXPECT_TRUE(engine::isValidUtf8(text)) << text;
        rapidjson::Document back;
        // RapidJSON does not check the encoding of strings unless this flag is set.
        back.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
        ASSERT_FALSE(back.HasParseError()) << text;
        // Stops the test when the repaired key is absent, since indexing a missing member is an
        // assertion failure in RapidJSON.
        ASSERT_TRUE(back.HasMember(c.out.c_str())) << text;
        EXPECT_EQ(back[c.out.c_str()].GetString(), c.out);
    }
}

TEST(QuotedTest, EscapesControlBytesAndShortensLongText) {
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    };
    // The limit counts bytes of the input, and the size added to shortened text is that of the
    // whole input. For "ab\xC3\xA9" a limit of 3 would fall inside the last character, so the text
    // is cut after two bytes. A backslash is doubled so that it cannot be mistaken for the start
    // of an escape.
    const Case cases[] = {
        {"0.1", 80, "'0.1'"},
        {std::string("0.1\0", 4), 80, "'0.1\\x00'"},
        {"a\nb\tc\x1b[2J", 80, "'a\\nb\\tc\\x1b[2J'"},
        {"back\\slash", 80, "'back\\\\slash'"},
        {"a\xff"
         "b",
         80, "'a\\xffb'"},
        {"\xC2\x9B"
         "31m",
         80, "'\\xc2\\x9b31m'"},  // a one-character CSI
        {"caf\xC3\xA9", 80, "'caf\xC3\xA9'"},
        {std::string(50 * 1024 * 1024, 'x'), 8, "'xxxxxxxx\xE2\x80\xA6' (52428800 bytes)"},
        {"ab\xC3\xA9", 3, "'ab\xE2\x80\xA6' (4 bytes)"},  // never half a character
        {"", 80, "''"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::quoted(c.in, c.max), c.out);
}

}  // namespace
