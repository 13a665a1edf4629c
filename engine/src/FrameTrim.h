#pragma once
// Where a frame can show anything: its rectangle trimmed to the texels that are not fully
// transparent, with the reach of linear filtering around them. Drawing only that part skips
// pixels that would not change.
#include "engine/Renderer.h"
#include "engine/Types.h"

namespace engine {

/// The part of the frame at `framePixels` (whole texels of `texture`) that can colour a pixel,
/// across and down the frame (0..1, y down); a zero rectangle when it is the whole frame or
/// nearly so, when nothing shows, or when the frame does not lie on whole texels.
Rect visibleBoxOfFrame(const Image& texture, const Rect& framePixels);

}  // namespace engine
