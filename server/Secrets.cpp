/*
 * Makes random values and SHA-256 hashes with OpenSSL, and compares secrets. Both random functions
 * draw through fill, which throws rather than hand out bytes the generator did not fill; hex
 * writes bytes as text for randomHex and sha256Hex.
 */
#include "server/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace scores {
namespace {

std::string hex(const unsigned char* data, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        // High half first: byte 0xaf becomes "af".
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
    return out;
}

void fill(unsigned char* data, int size) {
    if (RAND_bytes(data, size) != 1) throw std::runtime_error("the system's random generator failed");
}

} // namespace

std::string randomHex(int bytes) {
    std::vector<unsigned char> data(static_cast<size_t>(bytes));
    fill(data.data(), bytes);
    return hex(data.data(), data.size());
}

uint32_t randomU32() {
    unsigned char data[4];
    fill(data, 4);
    // Widened before shifting: as an int, a first byte of 128 or more would not fit after the
    // shift by 24.
    return uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
}

std::string sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return hex(digest, size);
}

bool sameSecret(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp takes one length for both, so the sizes must match first.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace scores
