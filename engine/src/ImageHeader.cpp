/*
 * Finds an image's declared width and height from its header bytes, without decoding pixels.
 * declaredImageSize picks the PNG or JPEG reader by the leading bytes, and each reader checks the
 * remaining length before touching a field. The numbers come back as declared, zero included, so
 * judging them is left to the caller.
 */
#include "ImageHeader.h"

#include <cstring>

namespace engine {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

unsigned long readBigEndian(const unsigned char* p, int bytes) {
    unsigned long v = 0;
    // The first byte ends up highest: 0x01 0x2C gives 1 * 256 + 44 = 300.
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

std::optional<DeclaredImageSize> fail(std::string* error, const char* why) {
    // The reason is optional: callers may pass null. On success *error is left untouched.
    if (error) *error = why;
    return std::nullopt;
}

std::optional<DeclaredImageSize> pngSize(const unsigned char* bytes, size_t size, std::string* error) {
    // Signature, then the IHDR chunk first of all: length, "IHDR", width, height.
    if (size < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return fail(error, "a PNG without its header chunk");
    // Eight signature bytes, four of chunk length and four of chunk type put the width at 16 and
    // the height at 20, so the 24 bytes checked above cover both.
    return DeclaredImageSize{static_cast<long long>(readBigEndian(bytes + 16, 4)),
                             static_cast<long long>(readBigEndian(bytes + 20, 4))};
}

// Start-of-frame markers C0–CF carry the size, except C4 (Huffman tables), C8 (reserved) and CC.
bool isStartOfFrame(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<DeclaredImageSize> jpegSize(const unsigned char* bytes, size_t size, std::string* error) {
    // Start after the two-byte start-of-image marker. The loop condition keeps a marker and its
    // two length bytes within the buffer.
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (bytes[pos] != 0xFF) return fail(error, "a JPEG whose markers are broken");
        const unsigned char marker = bytes[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // image data before any frame header
        const size_t length = readBigEndian(bytes + pos + 2, 2);
        if (length < 2) return fail(error, "a JPEG whose markers are broken");
        if (isStartOfFrame(marker)) {
            // The length covers itself (2), the sample precision (1), height (2) and width (2),
            // hence at least 7. Height comes first in the file, so width is read from pos + 7 and
            // ends at pos + 9.
            if (length < 7 || pos + 9 > size) break;
            return DeclaredImageSize{static_cast<long long>(readBigEndian(bytes + pos + 7, 2)),
                                     static_cast<long long>(readBigEndian(bytes + pos + 5, 2))};
        }
        // The length counts its own two bytes but not the marker's: a segment of length 16
        // advances pos by 18. A length running past the end of the data just ends the loop.
        pos += 2 + length;
    }
    return fail(error, "a JPEG without a frame header");
}

}  // namespace

std::optional<DeclaredImageSize> declaredImageSize(const unsigned char* bytes, size_t size,
                                                   std::string* error) {
    if (size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0)
        return pngSize(bytes, size, error);
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return jpegSize(bytes, size, error);
    return fail(error, "not a PNG or JPEG image");
}

}  // namespace engine
