#pragma once
// Identifiers and bearer secrets. A secret is 256 random bits, so one SHA-256 of it is what the
// store keeps: a slow password hash protects guessable passwords, and nothing here is guessable.
#include <cstdint>
#include <string>
#include <string_view>

namespace scores {

/// `bytes` bytes from the system's generator, as lower-case hex.
std::string randomHex(int bytes);
/// A uniform 32-bit value from the system's generator.
uint32_t randomU32();
/// SHA-256 of the text, as lower-case hex.
std::string sha256Hex(std::string_view text);
/// Compares without an early exit, so the time taken says nothing of where two hashes differ.
bool sameSecret(std::string_view a, std::string_view b);

} // namespace scores
