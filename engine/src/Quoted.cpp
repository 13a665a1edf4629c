/*
 * Renders text for display in single quotes, with control bytes, backslashes and bytes that are
 * not part of a UTF-8 sequence shown as escapes, and other characters copied whole until maxBytes
 * of input are used up.
 */
#include "engine/Quoted.h"

#include <cstdio>

#include "engine/Utf8.h"

namespace engine {
namespace {

void appendEscaped(std::string& out, unsigned char c) {
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\\':
            out += "\\\\";
            return;
        default:
            break;
    }
    // Four characters and the terminator: byte 0x07 becomes \x07.
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
}

}  // namespace

std::string quoted(std::string_view text, size_t maxBytes) {
    std::string out = "'";
    size_t i = 0;
    while (i < text.size() && i < maxBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '\\') {
            appendEscaped(out, c);
            ++i;
            continue;
        }
        const size_t n = utf8SequenceLength(text, i);
        // U+0080–U+009F are control codes too: some terminals act on them.
        const bool c1Control = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (n == 0 || c1Control) {
            // A length of 0 escapes one byte and resumes at the next; the pair C2 85 becomes
            // \xc2\x85.
            const size_t bytes = n == 0 ? 1 : n;
            for (size_t k = 0; k < bytes; ++k) appendEscaped(out, static_cast<unsigned char>(text[i + k]));
            i += bytes;
        } else if (i + n > maxBytes) {
            break;  // a character cut in half would read as garbage
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    // Input is left over, so the full length follows the quote: ten letters with maxBytes 3 end in
    // (10 bytes).
    if (i < text.size()) {
        out += "\xE2\x80\xA6' (" + std::to_string(text.size()) + " bytes)";
        return out;
    }
    return out + "'";
}

}  // namespace engine
