#pragma once
#include "engine/Renderer.h"

namespace engine {

/// The image scaled to width x height by bilinear filtering (a resized window read back at the
/// frame's size).
Image resampleBilinear(const Image& source, int width, int height);

}  // namespace engine
