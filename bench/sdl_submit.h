#pragma once
// The yardstick for the engine's drawing: the same triangles handed straight to
// SDL_RenderGeometry by a program that prepared everything once (pixel positions, colours,
// texture coordinates, its own SDL textures), on a software renderer of the same size.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace bench {

class SdlSubmitter {
public:
    /// Copies the list; null (with *error) when SDL cannot make the target or a texture.
    static std::unique_ptr<SdlSubmitter> create(const engine::DrawList& list, engine::Size framePixels,
                                                float pixelsPerUnit, std::string* error);
    ~SdlSubmitter();
    SdlSubmitter(const SdlSubmitter&) = delete;
    SdlSubmitter& operator=(const SdlSubmitter&) = delete;

    /// Clears the target and submits every batch; answers the geometry calls made.
    size_t submit();
    size_t triangleCount() const { return indices_.size() / 3; }

private:
    SdlSubmitter() = default;

    struct Batch {
        SDL_Texture* texture = nullptr;
        int blendMode = 0;  // an SDL_BlendMode
        int firstIndex = 0;
        int indexCount = 0;
    };
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> textures_;
    std::vector<float> xy_;
    std::vector<float> uv_;
    std::vector<unsigned char> rgba_;
    std::vector<int> indices_;
    std::vector<Batch> batches_;
};

}  // namespace bench
