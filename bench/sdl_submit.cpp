/*
 * Turns a finished engine draw list into arrays and textures that SDL can take directly, then
 * replays them on demand into an off-screen surface. create() does all the conversion once:
 * textures are copied, blend runs become batches, and vertices become pixel positions. submit()
 * afterwards only clears and issues geometry calls, so timing it leaves the preparation out. The
 * object owns the surface, renderer and textures until its destructor releases them.
 */
#include "sdl_submit.h"

#include <SDL.h>

#include "engine/Texture.h"

namespace bench {
namespace {

SDL_Texture* makeTexture(SDL_Renderer* renderer, const engine::Image& image) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) return nullptr;
    // The last argument is the bytes in a row: four per pixel with no padding, so an image 100
    // wide has a pitch of 400.
    SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// What SDL's software renderer actually blends with for each of the engine's modes.
SDL_BlendMode sdlBlend(engine::BlendMode mode) {
    // Every mode other than Additive falls to ordinary alpha blending.
    return mode == engine::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

std::unique_ptr<SdlSubmitter> SdlSubmitter::create(const engine::DrawList& list, engine::Size framePixels,
                                                   float pixelsPerUnit, std::string* error) {
    // The constructor is private, so make_unique cannot reach it. Holding the object from the
    // start means each early return below also frees whatever was already made.
    std::unique_ptr<SdlSubmitter> out(new SdlSubmitter());
    out->surface_ = SDL_CreateRGBSurfaceWithFormat(0, int(framePixels.width), int(framePixels.height), 32,
                                                   SDL_PIXELFORMAT_RGBA32);
    out->renderer_ = out->surface_ ? SDL_CreateSoftwareRenderer(out->surface_) : nullptr;
    if (!out->renderer_) {
        *error = std::string("no software renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Texture* white = nullptr;
    // Maps each engine texture to its SDL copy, so batches sharing one convert it once.
    // `textures_` does the owning; this map only borrows.
    std::map<engine::Texture2D*, SDL_Texture*> made;
    // SDL blends a call one way: a call a run of one blend mode.
    const auto& runs = list.runs();
    for (const engine::DrawBatch& batch : list.batches()) {
        // A batch with firstRun 4 and runCount 3 gives three SDL batches, from runs 4, 5 and 6, in
        // drawing order.
        for (uint32_t r = batch.firstRun; r < batch.firstRun + batch.runCount; ++r) {
            Batch b;
            b.blendMode = sdlBlend(runs[r].blend);
            b.firstIndex = int(runs[r].firstIndex);
            b.indexCount = int(runs[r].indexCount);
            if (batch.texture) {
                auto found = made.find(batch.texture);
                if (found == made.end()) {
                    engine::Image pixels;
                    SDL_Texture* texture =
                        batch.texture->readImage(pixels) ? makeTexture(out->renderer_, pixels) : nullptr;
                    if (!texture) {
                        *error = std::string("cannot make a texture: ") + SDL_GetError();
                        return nullptr;
                    }
                    out->textures_.push_back(texture);
                    found = made.emplace(batch.texture, texture).first;
                }
                b.texture = found->second;
            } else if (runs[r].blend != engine::BlendMode::Alpha) {
                // The software triangle fill blends only with alpha; the engine takes a white texel.
                if (!white) {
                    // White multiplied by a vertex colour leaves that colour unchanged, so the
                    // texel only switches the fill to the textured path.
                    engine::Image texel;
                    texel.width = texel.height = 1;
                    texel.pixels = {255, 255, 255, 255};
                    white = makeTexture(out->renderer_, texel);
                    out->textures_.push_back(white);
                }
                b.texture = white;
            }
            out->batches_.push_back(b);
        }
    }
    for (const engine::Vertex& v : list.vertices()) {
        out->xy_.push_back(v.position.x * pixelsPerUnit);
        // The engine's y grows upwards and SDL's downwards, hence the flip: with a height of 1280
        // and scale 2, y = 100 lands at 1080.
        out->xy_.push_back(framePixels.height - v.position.y * pixelsPerUnit);
        out->uv_.push_back(v.u);
        out->uv_.push_back(v.v);
        // Four bytes a vertex in the order r, g, b, a, the layout of SDL_Color, which submit()
        // relies on when it casts this array.
        out->rgba_.insert(out->rgba_.end(), {v.color.r, v.color.g, v.color.b, v.color.a});
    }
    // Copied whole and in order, so each batch's firstIndex remains a valid offset.
    out->indices_ = list.indices();
    return out;
}

SdlSubmitter::~SdlSubmitter() {
    // Textures belong to the renderer and the renderer draws into the surface, so they go in that
    // order.
    for (SDL_Texture* texture : textures_) SDL_DestroyTexture(texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

size_t SdlSubmitter::submit() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Without a fresh start, additive batches would pile up on the previous submission's pixels.
    SDL_RenderClear(renderer_);
    const int vertices = int(xy_.size() / 2);
    const auto* colors = reinterpret_cast<const SDL_Color*>(rgba_.data());
    size_t calls = 0;
    for (const Batch& batch : batches_) {
        // SDL takes the blend mode from the texture when there is one and from the renderer
        // otherwise. It is set before each call because batches with different modes can share a
        // texture.
        if (batch.texture)
            SDL_SetTextureBlendMode(batch.texture, SDL_BlendMode(batch.blendMode));
        else
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BlendMode(batch.blendMode));
        // The whole vertex arrays are passed each time, since indices count from the first vertex
        // of the list; only the index range changes between batches.
        SDL_RenderGeometryRaw(renderer_, batch.texture, xy_.data(), 2 * sizeof(float), colors, sizeof(SDL_Color),
                              uv_.data(), 2 * sizeof(float), vertices, indices_.data() + batch.firstIndex,
                              batch.indexCount, sizeof(int));
        ++calls;
    }
    return calls;
}

}  // namespace bench
