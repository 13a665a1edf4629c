#pragma once
// TTF fonts through SDL_ttf, kept behind an SDL-free interface for Label.
#include <string>

#include "engine/Renderer.h"

namespace engine::font {

class Font;  // an open SDL_ttf font at one pixel size

/// Opens (or returns the cached) font for a file path and pixel size; null when it cannot be
/// opened, logged once per file.
Font* getFont(const std::string& path, int pixelSize);
/// Whether the font has a glyph of its own for the character.
bool drawsCharacter(Font* font, char32_t c);
/// Distance between the tops of two lines, in pixels.
int lineHeight(Font* font);
/// Width of one line of UTF-8 text in pixels. A non-zero `extraPerGap` (pixels between two
/// glyphs) lays the line out glyph by glyph.
float lineWidth(Font* font, const std::string& utf8, float extraPerGap);
/// Draws one line in white over `target` with its top-left at pixel (x, y); the alpha carries
/// the glyph coverage, so the caller tints it.
void renderLine(Font* font, const std::string& utf8, float extraPerGap, Image& target, int x, int y);
/// Closes every font and forgets which files failed.
void resetFontCache();

}  // namespace engine::font
