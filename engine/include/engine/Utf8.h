#pragma once
// UTF-8 checks for text that came from outside (a script, the store, a config file).
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// Length of the well-formed UTF-8 sequence starting at `pos` (1–4), or 0 when the bytes there
/// are not one (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t utf8SequenceLength(std::string_view text, size_t pos);

/// The code point of the well-formed sequence at `pos` (one utf8SequenceLength accepts).
char32_t utf8CodePointAt(std::string_view text, size_t pos);

bool isValidUtf8(std::string_view text);

/// The text with every byte that is not part of a well-formed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

}  // namespace engine
