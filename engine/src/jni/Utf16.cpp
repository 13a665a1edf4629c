#include "Utf16.h"

#include <cstdint>

namespace engine {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the sequence a lead byte starts, and its payload bits; 0 for a byte that cannot lead.
int sequenceLength(unsigned char lead, uint32_t& bits) {
    if (lead < 0x80) {
        bits = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        bits = lead & 0x1F;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        bits = lead & 0x0F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        bits = lead & 0x07;
        return 4;
    }
    return 0;
}

// The second byte's range rules out overlong forms, UTF-16 surrogates and code points past
// U+10FFFF before the rest of the sequence is read.
bool secondByteAllowed(unsigned char lead, unsigned char second) {
    switch (lead) {
        case 0xE0:
            return second >= 0xA0 && second <= 0xBF;
        case 0xED:
            return second >= 0x80 && second <= 0x9F;
        case 0xF0:
            return second >= 0x90 && second <= 0xBF;
        case 0xF4:
            return second >= 0x80 && second <= 0x8F;
        default:
            return isContinuation(second);
    }
}

void appendCodePoint(std::u16string& out, uint32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = 0;
        const int length = sequenceLength(lead, cp);
        if (length == 0) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // A broken sequence is replaced up to the first byte that does not belong to it, which
        // then starts afresh (the "maximal subpart" rule), so one bad byte costs one character.
        size_t used = 1;
        bool complete = true;
        for (int k = 1; k < length; ++k) {
            if (i + used >= utf8.size()) {
                complete = false;
                break;
            }
            const auto next = static_cast<unsigned char>(utf8[i + used]);
            const bool allowed = k == 1 ? secondByteAllowed(lead, next) : isContinuation(next);
            if (!allowed) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
            ++used;
        }
        if (complete)
            appendCodePoint(out, cp);
        else
            out.push_back(kReplacement);
        i += used;
    }
    return out;
}

}  // namespace engine
