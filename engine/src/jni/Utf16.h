#pragma once
// Java strings are UTF-16; NewStringUTF wants *modified* UTF-8, which mangles 4-byte sequences
// and embedded NULs, so texts go through this and NewString instead.
#include <string>
#include <string_view>

namespace engine {

/// Real UTF-8 to UTF-16 (surrogate pairs above U+FFFF). Every malformed, overlong or surrogate
/// sequence becomes one U+FFFD, so any byte string converts and nothing is dropped silently.
std::u16string utf8ToUtf16(std::string_view utf8);

}  // namespace engine
