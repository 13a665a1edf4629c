/*
 * Opens fonts through SDL_ttf, measures lines of text and draws their coverage into an Image.
 * getFont rejects damaged files and caches each font by path and size; the other functions take
 * the pointer it returns and accept null. Measuring and drawing share two layouts: SDL_ttf sets
 * the whole line when there is no extra spacing, otherwise a pen moves glyph by glyph. Pointers
 * from getFont stay valid until resetFontCache closes the fonts.
 */
#include "sdl/SdlFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/Log.h"

namespace engine::font {

// Owns the TTF_Font and closes it when destroyed. Copying is disabled because two owners would
// close the same handle twice.
class Font {
public:
    explicit Font(TTF_Font* f) : ttf(f) {}
    ~Font() { TTF_CloseFont(ttf); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    TTF_Font* ttf;
};

namespace {

// Fonts are keyed by path and size, failures by path alone: a file refused at one size is refused
// at every size without being opened again.
struct Cache {
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts;
    std::set<std::string> failed;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Logs a failed start only once, but tries again on each call.
bool ensureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() == 0) return true;
    static bool logged = false;
    if (!logged) logError("label", std::string("cannot start SDL_ttf: ") + TTF_GetError());
    logged = true;
    return false;
}

// Malformed bytes become U+FFFD rather than being skipped, so the text keeps its length.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length, and cp starts with its payload. For C3
        // A9 the length is 2 and cp is 3; the next byte makes it 3 * 64 + 0x29 = 0xE9.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // Checked before the loop, so a sequence cut off by the end of the text is not read past
        // it.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded again:
            // E2 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Coverage of a white glyph surface laid over the target with the "over" rule.
void composite(SDL_Surface* glyphs, Image& target, int x, int y) {
    // Takes ownership of the glyph surface and frees it on every path; null, which SDL_ttf returns
    // when it cannot render, draws nothing.
    if (!glyphs) return;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyphs);
    if (!rgba) return;
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int row = 0; row < rgba->h; ++row) {
        int ty = y + row;
        // Rows and columns outside the target are clipped, so x and y may be negative.
        if (ty < 0 || ty >= target.height) continue;
        for (int col = 0; col < rgba->w; ++col) {
            int tx = x + col;
            if (tx < 0 || tx >= target.width) continue;
            // RGBA32 means byte order, so alpha is the fourth byte on any machine. Rows are
            // stepped by pitch, which may exceed the width times 4.
            unsigned a = src[row * rgba->pitch + col * 4 + 3];
            if (!a) continue;
            uint8_t& d = target.pixels[(static_cast<size_t>(ty) * target.width + tx) * 4 + 3];
            // Overlapping glyphs add up without passing 255: 128 over 128 gives 128 + 63 = 191.
            // Only alpha is written; the colour bytes stay as the caller set them.
            d = static_cast<uint8_t>(a + d * (255 - a) / 255);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
}

// A font cut short still opens, its metrics intact, but draws every glyph blank. Of a few
// common characters the font says it has, at least one must have an outline; a font that has
// none of them (symbols only) is taken as it is.
bool drawsGlyphs(TTF_Font* ttf) {
    bool provided = false;
    for (const uint32_t probe : {U'A', U'a', U'0', U'E', U'o'}) {
        if (!TTF_GlyphIsProvided32(ttf, probe)) continue;
        provided = true;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(ttf, probe, &minx, &maxx, &miny, &maxy, &advance) == 0 && maxx > minx && maxy > miny)
            return true;
    }
    return !provided;
}

// A font cut short may still open and even draw, but without the tables past the cut (its
// kerning, or every outline): each table its directory names must lie inside the file.
bool tablesInsideFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return true;  // opening it says why
    const auto size = static_cast<uint64_t>(in.tellg());
    in.seekg(0);
    unsigned char header[12];
    // The table count is at byte 4 of the 12-byte header. Each 16-byte directory entry that
    // follows holds its table's offset at byte 8 and length at byte 12.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    const auto u16 = [](const unsigned char* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); };
    const auto u32 = [&](const unsigned char* p) { return u16(p) << 16 | u16(p + 2); };
    // A collection starts with a different header, so this directory walk does not apply to it.
    if (header[0] == 't' && header[1] == 't' && header[2] == 'c' && header[3] == 'f') return true;  // a collection
    for (uint32_t i = 0, n = u16(header + 4); i < n; ++i) {
        unsigned char entry[16];
        if (!in.read(reinterpret_cast<char*>(entry), sizeof entry)) return false;
        // Summed in 64 bits: an offset of 0xFFFFFFF0 plus a length of 0x20 would wrap to 0x10 in
        // 32 bits and pass.
        if (uint64_t{u32(entry + 8)} + u32(entry + 12) > size) return false;
    }
    return true;
}

}  // namespace

Font* getFont(const std::string& path, int pixelSize) {
    Cache& c = cache();
    auto key = std::make_pair(path, pixelSize);
    if (auto it = c.fonts.find(key); it != c.fonts.end()) return it->second.get();
    // When SDL_ttf cannot start, the path is not marked as failed, so a later call can still open
    // the font.
    if (c.failed.count(path) || !ensureTtf()) return nullptr;
    if (!tablesInsideFile(path)) {
        c.failed.insert(path);
        logError("label", "cannot load font '" + path + "': it ends before its tables do; the file is damaged");
        return nullptr;
    }
    TTF_Font* ttf = TTF_OpenFont(path.c_str(), pixelSize);
    if (!ttf) {
        c.failed.insert(path);
        logError("label", "cannot load font '" + path + "': " + TTF_GetError());
        return nullptr;
    }
    if (!drawsGlyphs(ttf)) {
        // No Font owns the handle yet, so it has to be closed here.
        TTF_CloseFont(ttf);
        c.failed.insert(path);
        logError("label", "cannot load font '" + path + "': its glyphs have no outlines; the file is damaged");
        return nullptr;
    }
    auto& slot = c.fonts[key];
    slot = std::make_unique<Font>(ttf);
    return slot.get();
}

int lineHeight(Font* font) { return font ? TTF_FontLineSkip(font->ttf) : 0; }

bool drawsCharacter(Font* font, char32_t c) { return font && TTF_GlyphIsProvided32(font->ttf, static_cast<Uint32>(c)) != 0; }

// With extra spacing, n characters have n - 1 gaps: advances of 10 and 12 with 2 extra and no
// kerning give 24. renderLine moves its pen by the same steps, so change both together or text
// will not fit its measured width.
float lineWidth(Font* font, const std::string& utf8, float extraPerGap) {
    if (!font || utf8.empty()) return 0;
    if (extraPerGap == 0) {
        int w = 0, h = 0;
        return TTF_SizeUTF8(font->ttf, utf8.c_str(), &w, &h) == 0 ? static_cast<float>(w) : 0;
    }
    float pen = 0;
    uint32_t prev = 0;
    for (uint32_t cp : decodeUtf8(utf8)) {
        // prev is 0 only before the first glyph, which gets neither kerning nor a gap.
        if (prev) pen += TTF_GetFontKerningSizeGlyphs32(font->ttf, prev, cp) + extraPerGap;
        int minx, maxx, miny, maxy, advance = 0;
        if (TTF_GlyphMetrics32(font->ttf, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) pen += advance;
        prev = cp;
    }
    // A negative extraPerGap can pull the pen below zero.
    return std::max(0.0f, pen);
}

void renderLine(Font* font, const std::string& utf8, float extraPerGap, Image& target, int x, int y) {
    if (!font || utf8.empty()) return;
    const SDL_Color white{255, 255, 255, 255};
    if (extraPerGap == 0) {
        composite(TTF_RenderUTF8_Blended(font->ttf, utf8.c_str(), white), target, x, y);
        return;
    }
    float pen = static_cast<float>(x);
    uint32_t prev = 0;
    for (uint32_t cp : decodeUtf8(utf8)) {
        if (prev) pen += TTF_GetFontKerningSizeGlyphs32(font->ttf, prev, cp) + extraPerGap;
        int minx, maxx, miny, maxy, advance = 0;
        // A character without metrics keeps its gap but adds no advance, as in lineWidth.
        if (TTF_GlyphMetrics32(font->ttf, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
            prev = cp;
            continue;
        }
        // A space has nothing to draw and only moves the pen. The pen stays fractional and is
        // rounded per glyph, so rounding errors do not add up along the line.
        if (cp != ' ')
            composite(TTF_RenderGlyph32_Blended(font->ttf, cp, white), target, static_cast<int>(std::lround(pen)), y);
        pen += advance;
        prev = cp;
    }
}

// Every Font pointer handed out earlier dangles after this, so callers must ask getFont again.
// Files that failed get another try.
void resetFontCache() {
    cache().fonts.clear();
    cache().failed.clear();
}

}  // namespace engine::font
