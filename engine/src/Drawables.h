#pragma once
// Small helpers shared by the engine's drawable nodes.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/Particles.h"
#include "engine/Types.h"

namespace engine {

inline uint8_t mul8(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

/// The vertex colour of a tinted drawable: colour × opacity, multiplicative on the texture.
inline Color4B tintColor(const Color3B& displayed, uint8_t opacity, BlendMode blend) {
    // Premultiplied textures need the opacity in the colour channels as well.
    if (blend == BlendMode::Premultiplied)
        return {mul8(displayed.r, opacity), mul8(displayed.g, opacity), mul8(displayed.b, opacity), opacity};
    return {displayed.r, displayed.g, displayed.b, opacity};
}

inline Color4B multiply(const Color4B& x, const Color4B& y) {
    return {mul8(x.r, y.r), mul8(x.g, y.g), mul8(x.b, y.b), mul8(x.a, y.a)};
}

/// The texture for an effect's image file: its place in the atlas where it was composed there
/// (so the effect batches with the atlas), else its own texture. Null when it cannot be loaded.
Texture2D* loadEffectTexture(const std::string& file, TextureArea& area);

inline bool isFiniteSize(const Size& s) { return std::isfinite(s.width) && std::isfinite(s.height); }

}  // namespace engine
