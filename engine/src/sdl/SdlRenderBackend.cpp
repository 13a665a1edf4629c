/*
 * Draws lists of textured triangles through an SDL_Renderer, either onto an offscreen RGBA surface
 * or into a window where the frame is scaled and letterboxed. The two creators settle the mode
 * once: surface_ is set for offscreen and null for a window, and drawing, presenting and reading
 * back all branch on it. render turns vertex positions into output pixels in xy_, then makes
 * geometry calls from the list's batches and their blend runs, using handles that createTexture
 * made. Drawing and window readback work out the same letterbox, so readback covers the area that
 * was drawn. Textures belong to the renderer and die with it.
 */
#include "sdl/SdlRenderBackend.h"

#include <SDL.h>

#include <cmath>

#include "engine/Log.h"
#include "engine/Texture.h"

namespace engine {
namespace {

constexpr int kMaxFrameSide = kMaxTextureSide;

// A NaN side fails every comparison and is refused too. Sizes that pass can be cast to int by the
// creators and by readViewport.
bool validFrame(Size frame) {
    return frame.width >= 1 && frame.height >= 1 && frame.width <= kMaxFrameSide && frame.height <= kMaxFrameSide;
}

// Gives source + destination * (1 - source alpha), for colour and alpha alike. The source is not
// multiplied by its alpha again: a half-covered white texel stored as 128 with alpha 128 over
// white gives 128 + 127 = 255, where plain alpha blending would darken it to about 191.
SDL_BlendMode premultipliedBlendMode() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

SDL_BlendMode toSdl(BlendMode mode) {
    switch (mode) {
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::Premultiplied: return premultipliedBlendMode();
        case BlendMode::Alpha: break;
    }
    return SDL_BLENDMODE_BLEND;
}

// The software renderer knows no custom blend modes; plain alpha blending is the nearest.
void applyBlend(SDL_Renderer* renderer, SDL_Texture* texture, BlendMode mode) {
    // SDL blends by the texture's own mode when there is one and by the renderer's draw mode
    // otherwise, so only the one that counts is set. Both settings persist, so render sets the
    // mode again before each draw.
    const SDL_BlendMode wanted = toSdl(mode);
    if (texture) {
        if (SDL_SetTextureBlendMode(texture, wanted) != 0) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    } else if (SDL_SetRenderDrawBlendMode(renderer, wanted) != 0) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
}

}  // namespace

// Takes ownership of the renderer and, if given, the surface; the destructor frees both.
SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* surface, Size framePixels)
    : renderer_(renderer), surface_(surface), framePixels_(framePixels) {}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::createOffscreen(Size framePixels, std::string* error) {
    if (!validFrame(framePixels)) {
        if (error) *error = "frame size out of range";
        return nullptr;
    }
    // RGBA32 means the bytes lie in memory as r, g, b, a on any byte order, the layout used for
    // Image pixels throughout this backend.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, int(framePixels.width), int(framePixels.height), 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        if (error) *error = std::string("cannot make the offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        if (error) *error = std::string("cannot make the software renderer: ") + SDL_GetError();
        // The software renderer only borrows the surface, so it has to be freed separately, here
        // and in the destructor.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(renderer, surface, framePixels));
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::createForWindow(SDL_Window* window, Size framePixels,
                                                                    std::string* error, bool vsync) {
    if (!window || !validFrame(framePixels)) {
        if (error) *error = window ? "frame size out of range" : "no window";
        return nullptr;
    }
    // The run loop paces frames; vsync only keeps a shown frame from tearing.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, vsync ? "1" : "0");
    // SDL reads the vsync hint while it creates a renderer, so the hint has to be set before this
    // call. The window stays the caller's and must outlive the backend.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        if (error) *error = std::string("cannot make a renderer: ") + SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(renderer, nullptr, framePixels));
}

std::string SdlRenderBackend::rendererName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

SdlRenderBackend::~SdlRenderBackend() {
    // Handles are given up while the renderer still exists, since destroying it frees its textures
    // and would leave those handles dangling. The surface goes last because the software renderer
    // draws into it.
    Texture2D::releaseHandlesOf(this);
    SDL_DestroyRenderer(renderer_);  // frees any texture still made by it
    if (surface_) SDL_FreeSurface(surface_);
}

void* SdlRenderBackend::createTexture(const Image& image) {
    // SDL will read height rows of width * 4 bytes, so the buffer must match exactly: a 2x3 image
    // needs 24 bytes. The sides are widened to size_t before multiplying so that the product does
    // not overflow an int.
    if (image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) return nullptr;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture || SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4) != 0) {
        if (!loggedTextureFailure_) {
            loggedTextureFailure_ = true;
            logError("render", format("cannot make a %dx%d texture: %s", image.width, image.height, SDL_GetError()));
        }
        // Destroyed only after logging, so that SDL_GetError still tells of the failed call.
        if (texture) SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

void SdlRenderBackend::destroyTexture(void* handle) {
    if (handle) SDL_DestroyTexture(static_cast<SDL_Texture*>(handle));
}

bool SdlRenderBackend::updateTexture(void* handle, int x, int y, const Image& image) {
    if (!handle || image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) return false;
    auto* texture = static_cast<SDL_Texture*>(handle);
    int w = 0, h = 0;
    // The space left is compared, not x + width, which could overflow for a large x. In a texture
    // 64 wide, an 8 wide image at x = 60 is refused because 8 > 4; nothing is clipped or partly
    // written.
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || x < 0 || y < 0 || image.width > w - x ||
        image.height > h - y)
        return false;
    const SDL_Rect area{x, y, image.width, image.height};
    return SDL_UpdateTexture(texture, &area, image.pixels.data(), image.width * 4) == 0;
}

void SdlRenderBackend::render(const DrawList& list, Size framePixels, float pixelsPerUnit, Color4B clearColor) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    // SDL clears the whole target whatever the clip rectangle, so a clip left from the last frame
    // does no harm and the letterbox bars take the clear colour as well.
    SDL_RenderClear(renderer_);
    lastDrawCalls_ = 0;

    const auto& vertices = list.vertices();
    const auto& indices = list.indices();
    // The addresses of vertices[0] taken below need at least one vertex. The clear has been done
    // by now, so an empty list still gives a blank frame and a count of zero.
    if (vertices.empty() || indices.empty()) return;
    // In a window the frame sits letterboxed in whatever size the window has. Not through SDL's
    // logical size: that would also rewrite the window's mouse and finger events, which the
    // window maps itself, the same way for every backend.
    const Letterbox box = surface_ ? Letterbox{0, 0, int(framePixels.width), int(framePixels.height), 1}
                                   : windowLetterbox(framePixels);
    const SDL_Rect clip{box.x, box.y, box.w, box.h};
    // Geometry reaching past the frame would otherwise show in the bars. Offscreen the surface is
    // the frame, so clipping is turned off.
    SDL_RenderSetClipRect(renderer_, surface_ ? nullptr : &clip);
    // Design units with y up → output pixels with y down.
    xy_.resize(vertices.size() * 2);
    // The software renderer draws unrotated quads as rectangle copies, each rounded on its own;
    // snapping corners to whole pixels first keeps neighbouring pieces from leaving seams.
    const bool snap = surface_ != nullptr;
    const float unit = pixelsPerUnit * box.scale;
    for (size_t i = 0; i < vertices.size(); ++i) {
        // With a box at (0, 10) of scale 0.5, a frame 1280 high and 2 pixels per unit, the point
        // (100, 100) lands at x = 0 + 100 * 1 = 100 and y = 10 + (1280 - 200) * 0.5 = 550.
        // Window::windowToDesign is the inverse and must change along with this.
        const float x = float(box.x) + vertices[i].position.x * unit;
        const float y = float(box.y) + (framePixels.height - vertices[i].position.y * pixelsPerUnit) * box.scale;
        xy_[2 * i] = snap ? std::round(x) : x;
        xy_[2 * i + 1] = snap ? std::round(y) : y;
    }
    static_assert(sizeof(Color4B) == sizeof(SDL_Color), "vertex colours are handed to SDL as they are");
    // Colours and texture coordinates are read in place from the interleaved vertices by stepping
    // a whole Vertex each time; only positions need a converted copy. The cast relies on Color4B
    // holding r, g, b, a in SDL_Color's order, besides the size asserted above.
    const auto* colors = reinterpret_cast<const SDL_Color*>(&vertices[0].color);
    const float* uvs = &vertices[0].u;
    const int stride = int(sizeof(Vertex));

    const auto& runs = list.runs();
    for (const DrawBatch& batch : list.batches()) {
        SDL_Texture* batchTexture = nullptr;
        if (batch.texture) {
            batchTexture = static_cast<SDL_Texture*>(batch.texture->getBackendHandle(this));
            if (!batchTexture) continue;  // drawn as nothing rather than as a coloured block
        }
        // SDL blends a whole call one way, so a batch of several modes takes a call a run.
        for (uint32_t r = batch.firstRun; r < batch.firstRun + batch.runCount && r < runs.size(); ++r) {
            const BlendRun& run = runs[r];
            // A run reaching past the index array is skipped whole, as SDL would read beyond its
            // end.
            if (run.indexCount == 0 || size_t(run.firstIndex) + run.indexCount > indices.size()) continue;
            // Copied for each run, so the white texel taken for an additive run does not carry
            // over to an alpha run later in the same batch.
            SDL_Texture* texture = batchTexture;
            // SDL's software triangle fill ignores every blend mode but alpha; a white texel
            // takes the textured path, which honours them.
            if (!texture && run.blend != BlendMode::Alpha) texture = whiteTexel();
            applyBlend(renderer_, texture, run.blend);
            // Indices count from the start of the whole vertex array, so every call passes all
            // vertices and only the index pointer moves.
            SDL_RenderGeometryRaw(renderer_, texture, xy_.data(), 2 * sizeof(float), colors, stride, uvs, stride,
                                  int(vertices.size()), indices.data() + run.firstIndex, int(run.indexCount),
                                  sizeof(int));
            ++lastDrawCalls_;
        }
    }
}

// Made on first use and then kept. If that fails it stays null, the run is drawn untextured, and
// the next call tries again.
SDL_Texture* SdlRenderBackend::whiteTexel() {
    if (!whiteTexel_) {
        Image white;
        white.width = white.height = 1;
        white.pixels = {255, 255, 255, 255};
        whiteTexel_ = static_cast<SDL_Texture*>(createTexture(white));
    }
    return whiteTexel_;
}

void SdlRenderBackend::present() {
    if (!surface_) SDL_RenderPresent(renderer_);
}

// Call it after render and before present: SDL does not promise what a window's back buffer holds
// once it has been shown. On failure out is left as it was.
bool SdlRenderBackend::readPixels(Image& out) {
    if (surface_) {
        Image image;
        image.width = surface_->w;
        image.height = surface_->h;
        image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4) != 0) {
            logError("render", std::string("cannot read the frame: ") + SDL_GetError());
            return false;
        }
        out = std::move(image);
        return true;
    }
    return readViewport(out);
}

Size SdlRenderBackend::outputPixels() const {
    int w = 0, h = 0;
    // If SDL cannot tell the output size, the frame's own size stands in, which makes the
    // letterbox fit exactly.
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return framePixels_;
    return {float(w), float(h)};
}

Letterbox SdlRenderBackend::windowLetterbox(Size framePixels) const {
    const Size output = outputPixels();
    return letterboxFor(int(output.width), int(output.height), int(framePixels.width), int(framePixels.height));
}

// A resized window holds the frame scaled; read that part and scale it back to the frame's size.
bool SdlRenderBackend::readViewport(Image& out) {
    const int frameW = int(framePixels_.width), frameH = int(framePixels_.height);
    const Letterbox box = windowLetterbox(framePixels_);
    if (box.w <= 0 || box.h <= 0) return false;
    SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, frameW, frameH, 32, SDL_PIXELFORMAT_RGBA32);
    const SDL_Rect area{box.x, box.y, box.w, box.h};
    bool ok = shown && frame &&
              SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, shown->pixels, shown->pitch) == 0;
    SDL_Surface* source = shown;
    // When the box already has the frame's size, source stays on shown and the stretch is skipped.
    // A 720x1280 frame shown in a 360x640 box is read at that size and doubled here.
    if (ok && (box.w != frameW || box.h != frameH)) {
        ok = SDL_SoftStretchLinear(shown, nullptr, frame, nullptr) == 0;
        source = frame;
    }
    if (ok) {
        Image image;
        image.width = frameW;
        image.height = frameH;
        image.pixels.resize(size_t(frameW) * size_t(frameH) * 4);
        // Rows are copied one at a time because a surface's pitch may be wider than its pixels,
        // while Image rows are packed.
        for (int y = 0; y < frameH; ++y)
            SDL_memcpy(image.pixels.data() + size_t(y) * size_t(frameW) * 4,
                       static_cast<uint8_t*>(source->pixels) + size_t(y) * size_t(source->pitch), size_t(frameW) * 4);
        out = std::move(image);
    } else {
        logError("render", std::string("cannot read the frame: ") + SDL_GetError());
    }
    // There is no return between making the surfaces and this point, so both are freed on success
    // and on failure, even when only one could be made.
    if (shown) SDL_FreeSurface(shown);
    if (frame) SDL_FreeSurface(frame);
    return ok;
}

}  // namespace engine
