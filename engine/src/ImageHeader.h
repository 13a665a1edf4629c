#pragma once
// An image file's declared size, read from its header before anything is decoded, so a small
// file that claims a huge picture is refused before it costs memory.
#include <cstddef>
#include <optional>
#include <string>

namespace engine {

struct DeclaredImageSize {
    long long width = 0;
    long long height = 0;
};

/// The width and height a PNG (its IHDR) or a baseline/progressive JPEG (its frame header)
/// declares; nothing, with the reason in *error, for other or broken headers.
std::optional<DeclaredImageSize> declaredImageSize(const unsigned char* bytes, size_t size,
                                                   std::string* error);

}  // namespace engine
