#pragma once
// Colours packed as 0xRRGGBB in an unsigned int; bits above 23 carry nothing.
#include "engine/Types.h"

inline engine::Color3B colorFromPacked(unsigned packed) {
    return {static_cast<uint8_t>((packed >> 16) & 0xFF), static_cast<uint8_t>((packed >> 8) & 0xFF),
            static_cast<uint8_t>(packed & 0xFF)};
}

/// The creation colour of a button or icon that is left untinted: −1 seen as unsigned, which no
/// 0xRRGGBB value reaches. Interfaces that take an int colour take −1 itself for the same thing.
inline constexpr unsigned kNoTint = static_cast<unsigned>(-1);
