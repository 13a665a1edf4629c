#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

void DrawList::clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
}

void DrawList::addTriangles(Texture2D* texture, BlendMode blend, const Vertex* vertices, size_t vertexCount,
                            const int* indices, size_t indexCount) {
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0) return;
    if (indexCount % 3 != 0) {
        logError("render", format("addTriangles: %zu indices do not make whole triangles", indexCount));
        return;
    }
    // A bad index would make the backend read past the vertices; drop the whole submission.
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertexCount) {
            logError("render", format("addTriangles: index %d is outside %zu vertices", indices[i], vertexCount));
            return;
        }
    }
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    const uint32_t first = static_cast<uint32_t>(indices_.size());
    for (size_t i = 0; i < indexCount; ++i) indices_.push_back(base + indices[i]);
    if (!batches_.empty() && batches_.back().texture == texture && batches_.back().blend == blend) {
        batches_.back().indexCount += static_cast<uint32_t>(indexCount);
        return;
    }
    batches_.push_back({texture, blend, first, static_cast<uint32_t>(indexCount)});
}

void DrawList::addQuad(Texture2D* texture, BlendMode blend, const Vertex quad[4]) {
    static constexpr int kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
    addTriangles(texture, blend, quad, 4, kQuadIndices, 6);
}

Color4B Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    if (offset + 3 >= pixels.size()) return {0, 0, 0, 0};
    return {pixels[offset], pixels[offset + 1], pixels[offset + 2], pixels[offset + 3]};
}

}  // namespace engine
