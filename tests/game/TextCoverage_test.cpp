// The fonts in assets/fonts hold only the characters the game can show (tools/font_characters.py
// chose them). A text that uses any other would draw the missing-glyph box: every character of
// every string literal in the sources that draw text must be in both fonts.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Opened in binary mode so the bytes arrive unchanged, which the offsets inside a font depend on.
// A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Adds one code point as one to four UTF-8 bytes, six bits in each byte after the first. U+2026
// takes the three-byte branch and becomes E2 80 A6.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Turns UTF-8 bytes back into code points and expects well-formed input. A sequence cut off by the
// end of the string yields the bits read so far.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        // The mask keeps the payload bits of the lead byte. For E2 80 A6, extra is 2 and the mask
        // 0x0F, so cp starts at 2, becomes 0x80 after the second byte and 0x2026 after the third.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

// A string literal's body with its escapes resolved, as the UTF-8 bytes the program holds.
std::string unescape(const std::string& body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        // An ordinary character, or a backslash with nothing after it, is copied as it is.
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char e = body[++i];
        // Reads up to maxDigits hex digits and leaves i on the last one used, so the outer loop
        // goes on with the character after it.
        auto hex = [&](size_t maxDigits) {
            uint32_t v = 0;
            size_t n = 0;
            while (n < maxDigits && i + 1 < body.size() && std::isxdigit(static_cast<unsigned char>(body[i + 1]))) {
                v = v * 16 + static_cast<uint32_t>(std::stoi(std::string(1, body[++i]), nullptr, 16));
                ++n;
            }
            return v;
        };
        if (e == 'u') appendUtf8(out, hex(4));
        else if (e == 'U') appendUtf8(out, hex(8));
        else if (e == 'x') out += static_cast<char>(hex(2));
        else if (e == 'n') out += '\n';
        else if (e == 't') out += '\t';
        else out += e;  // \" \\ \' and the rest stand for themselves here
    }
    return out;
}

// Every string literal of a C++ source, comments and character literals skipped.
std::vector<std::string> stringLiterals(const std::string& src) {
    // A single pass in which each branch leaves i on the last character it used. Comments are
    // tested first, so a quote inside one does not open a string.
    std::vector<std::string> found;
    for (size_t i = 0; i < src.size(); ++i) {
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos) break;
        } else if (src.compare(i, 2, "/*") == 0) {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (src[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1])))) {
            // Skips the character literal whole, so that '"' does not start a string. A quote
            // right after a hex digit does not get here, which keeps the separator in 1'000 from
            // being taken for an opening quote.
            for (++i; i < src.size() && src[i] != '\''; ++i) {
                if (src[i] == '\\') ++i;
            }
        } else if (src[i] == 'R' && i + 1 < src.size() && src[i + 1] == '"') {
            // The closing mark is built from the delimiter between the quote and the parenthesis:
            // R"x( ends at )x". The body is kept without unescaping, because backslashes in a raw
            // string stand for themselves.
            const size_t open = src.find('(', i + 2);
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            const size_t end = src.find(close, open);
            found.push_back(src.substr(open + 1, end - open - 1));
            i = end + close.size() - 1;
        } else if (src[i] == '"') {
            size_t j = i + 1;
            for (; j < src.size() && src[j] != '"'; ++j) {
                // Steps over the escaped character, so \" does not end the literal.
                if (src[j] == '\\') ++j;
            }
            found.push_back(unescape(src.substr(i + 1, j - i - 1)));
            i = j;
        }
    }
    return found;
}

// Reads a big-endian number of the given size, the byte order of TrueType files. Using at() makes
// an offset beyond the end throw instead of reading stray memory.
uint32_t be(const std::string& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v = (v << 8) | static_cast<unsigned char>(d.at(at + static_cast<size_t>(k)));
    return v;
}

// The code points a TrueType font maps to a glyph, from its Unicode cmap (format 4 or 12).
std::set<uint32_t> mappedCodePoints(const std::string& font) {
    std::set<uint32_t> mapped;
    size_t cmap = 0;
    // The table directory starts at byte 12 with 16 bytes for each table, and the table's position
    // in the file is 8 bytes into its entry.
    for (uint32_t t = 0, n = be(font, 4, 2); t < n; ++t) {
        if (font.compare(12 + 16 * t, 4, "cmap") == 0) cmap = be(font, 12 + 16 * t + 8, 4);
    }
    if (cmap == 0) return mapped;
    for (uint32_t s = 0, n = be(font, cmap + 2, 2); s < n; ++s) {
        // Subtable offsets count from the start of the cmap table, not of the file. What the
        // subtables map is merged into one set.
        const size_t sub = cmap + be(font, cmap + 4 + 8 * s + 4, 4);
        const uint32_t format = be(font, sub, 2);
        if (format == 12) {
            // Each 12-byte group gives a first and last code point, and the whole range is taken
            // as mapped.
            for (uint32_t g = 0, groups = be(font, sub + 12, 4); g < groups; ++g) {
                const size_t at = sub + 16 + 12 * g;
                for (uint32_t c = be(font, at, 4); c <= be(font, at + 4, 4); ++c) mapped.insert(c);
            }
        } else if (format == 4) {
            // The font stores twice the number of segments, hence the division. The extra 2 before
            // starts on the next line skips a padding field after the end codes.
            const uint32_t segments = be(font, sub + 6, 2) / 2;
            const size_t ends = sub + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments;
            const size_t offsets = deltas + 2 * segments;
            for (uint32_t k = 0; k < segments; ++k) {
                const uint32_t start = be(font, starts + 2 * k, 2), end = be(font, ends + 2 * k, 2);
                const uint32_t delta = be(font, deltas + 2 * k, 2), offset = be(font, offsets + 2 * k, 2);
                // The last segment of a format 4 table is a closing entry for 0xFFFF, which is no
                // character.
                for (uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
                    uint32_t glyph = offset == 0 ? c + delta
                                                 : be(font, offsets + 2 * k + offset + 2 * (c - start), 2);
                    // In this form the delta applies only to a glyph that was found, because 0 in
                    // the glyph array means there is none; adding the delta would make it look
                    // present.
                    if (offset != 0 && glyph != 0) glyph += delta;
                    // Glyph numbers wrap at 16 bits: code 0x41 with delta 0xFFE0 sums to 0x10021,
                    // which is glyph 0x21.
                    if ((glyph & 0xFFFF) != 0) mapped.insert(c);
                }
            }
        }
    }
    return mapped;
}

// Source file -> the characters of its texts that `font` lacks.
std::map<std::string, std::set<uint32_t>> missingFrom(const std::set<uint32_t>& font) {
    // A file gets an entry only when one of its characters is absent, so an empty map means the
    // font covers everything.
    std::map<std::string, std::set<uint32_t>> missing;
    for (const char* folder : {"game", "app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(TALLOWBRINE_SOURCE_DIR) / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            // Takes each literal found, including keys and include paths that are not drawn, so
            // those are held to the fonts' characters too.
            for (const auto& text : stringLiterals(readFile(entry.path()))) {
                for (uint32_t cp : decodeUtf8(text)) {
                    // Control characters such as a newline or tab are passed over, since no glyph
                    // is expected for them.
                    if (cp >= 0x20 && cp != 0x7F && !font.count(cp)) missing[entry.path().string()].insert(cp);
                }
            }
        }
    }
    return missing;
}

TEST(TextCoverageTest, LiteralsAreReadWithTheirEscapesAndWithoutComments) {
    struct Case {
        const char* source;
        std::vector<std::string> texts;
    };
    // The second expected text is split into two literals because C++ would otherwise read the b
    // as another digit of \xB7. The last two cases put quotes in comments, in a character literal
    // and inside a raw string.
    const Case cases[] = {
        {R"(f("Reward in " + n + "\u2026");)", {"Reward in ", "\xE2\x80\xA6"}},
        {R"(x = "a\xC2\xB7b\"c";)", {"a\xC2\xB7" "b\"c"}},
        {"// \"caf\xC3\xA9\"\nchar q = '\"'; /* \"\xC3\xA9\" */ y(\"ok\");", {"ok"}},
        {"s = R\"x(\"\xC3\xA9\")x\"; n = 1'000;", {"\"\xC3\xA9\""}},
    };
    for (const auto& c : cases) EXPECT_EQ(stringLiterals(c.source), c.texts) << c.source;
}

TEST(TextCoverageTest, EveryCharacterOfEveryTextIsInBothFonts) {
    for (const char* name : {"NunitoSans-Bold.ttf", "NunitoSans-Regular.ttf"}) {
        const auto font = mappedCodePoints(readFile(fs::path(TALLOWBRINE_ASSETS_DIR) / "fonts" / name));
        // The reader must see the font's map at all, and what a subset leaves out.
        ASSERT_TRUE(font.count('A') && font.count(0xB7)) << name;
        // A character outside the subset must be absent; otherwise a reader that reported too much
        // would let the test pass for nothing.
        EXPECT_FALSE(font.count(0x4E2D)) << name;
        for (const auto& [file, cps] : missingFrom(font)) {
            std::string list;
            for (uint32_t cp : cps) {
                // Room enough for the longest text the format can give: eight hex digits, the four
                // characters around them and the closing zero.
                char code[16];
                std::snprintf(code, sizeof code, " U+%04X ", cp);
                list += code;
                appendUtf8(list, cp);
            }
            // Records the failure and carries on, so one run names each file affected for the font
            // being checked.
            ADD_FAILURE() << name << " lacks" << list << " used in " << file
                          << ": run tools/build_assets.sh fonts to subset the fonts again";
        }
    }
}

}  // namespace
