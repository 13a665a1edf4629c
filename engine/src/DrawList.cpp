/*
 * Gathers a frame's triangles into few texture batches without changing the picture, and tells
 * whether that picture differs from the one last shown. addTriangles checks a submission, appends
 * its vertices to one shared array and files its indices under the batch chosen by batchToJoin.
 * finish then lays the per-batch indices and blend runs end to end in flat arrays. Renderer keeps
 * a copy of the list it last presented and compares against it, so a still screen needs no
 * drawing.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

void DrawList::clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    bounds_.clear();
    // The inner vectors are emptied, not removed, to keep their memory for the next frame. The
    // per-batch arrays can therefore be longer than batches_, which alone tells how many batches
    // are live.
    for (auto& list : batchIndices_) list.clear();
    for (auto& runs : batchRuns_) runs.clear();
    runs_.clear();
    for (auto& boxes : batchBoxes_) boxes.clear();
    // An empty list is already flat; addTriangles lowers the flag.
    flattened_ = true;
}

// Closed boxes: shared edges count as overlap, since both sides may colour the pixels on them.
static bool overlaps(float aMinX, float aMinY, float aMaxX, float aMaxY, float bMinX, float bMinY, float bMaxX,
                     float bMaxY) {
    return aMinX <= bMaxX && bMinX <= aMaxX && aMinY <= bMaxY && bMinY <= aMaxY;
}

// Bounds the overlap tests per batch. The first 15 submissions keep exact boxes and the sixteenth
// box grows to hold all later ones, which can cost an extra batch but not a wrong drawing order.
constexpr size_t kBoxesPerBatch = 16;

static void widen(DrawList::Bounds& b, const DrawList::Bounds& by) {
    b.minX = std::min(b.minX, by.minX);
    b.minY = std::min(b.minY, by.minY);
    b.maxX = std::max(b.maxX, by.maxX);
    b.maxY = std::max(b.maxY, by.maxY);
}

// Returns the batch to extend, or the batch count when a new one must be opened. With batches for
// textures A and B, a quad of texture A that misses everything in B joins batch 0 and is drawn
// before B; if it touches B the result is 2, a new batch.
size_t DrawList::batchToJoin(Texture2D* texture, const Bounds& box) const {
    const size_t count = batches_.size();
    if (count == 0) return count;
    // Even a window of 0 looks at the newest batch, since joining that one reorders nothing.
    const size_t window = std::max<size_t>(mergeWindow_, 1);
    for (size_t back = 1; back <= std::min(window, count); ++back) {
        const size_t i = count - back;
        // Tested before overlap: triangles are appended behind the batch's own, so only the
        // batches passed over on the way can conflict.
        if (batches_[i].texture == texture) return i;
        const Bounds& all = bounds_[i];
        // The box around the whole batch is a cheap first test. On a hit the single boxes decide,
        // because a new quad may fit in the gap between two distant ones.
        if (!overlaps(box.minX, box.minY, box.maxX, box.maxY, all.minX, all.minY, all.maxX, all.maxY)) continue;
        // Moving the triangles ahead of something they cover would change the picture.
        for (const Bounds& other : batchBoxes_[i])
            if (overlaps(box.minX, box.minY, box.maxX, box.maxY, other.minX, other.minY, other.maxX, other.maxY))
                return count;
    }
    return count;
}

void DrawList::addTriangles(Texture2D* texture, BlendMode blend, const Vertex* vertices, size_t vertexCount,
                            const int* indices, size_t indexCount) {
    // Nothing to draw is no error, so it passes without a log entry.
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0) return;
    // This and the index check come before any change to the list, so a refused submission leaves
    // no trace.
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
    // Only the vertices the indices use are drawn, so only they bound the submission.
    Bounds box{vertices[indices[0]].position.x, vertices[indices[0]].position.y, vertices[indices[0]].position.x,
               vertices[indices[0]].position.y};
    for (size_t i = 1; i < indexCount; ++i) {
        const Vec2 p = vertices[indices[i]].position;
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    // A NaN corner cannot be placed against anything; as if it covered everything, it keeps its place.
    if (!(box.minX == box.minX && box.minY == box.minY && box.maxX == box.maxX && box.maxY == box.maxY)) {
        const float inf = std::numeric_limits<float>::infinity();
        box = {-inf, -inf, inf, inf};
    }

    // Read before the insert, to shift the caller's indices into the shared array: with 8 vertices
    // present, a quad's 0, 1, 2, 2, 1, 3 become 8, 9, 10, 10, 9, 11.
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);

    const size_t target = batchToJoin(texture, box);
    if (target == batches_.size()) {
        // The index and run positions stay 0 until finish fills them in.
        batches_.push_back({texture, 0, 0, 0, 0});
        bounds_.push_back(box);
        // Grows only when no emptied vector is left over from an earlier frame.
        if (batchIndices_.size() < batches_.size()) batchIndices_.emplace_back();
        if (batchBoxes_.size() < batches_.size()) batchBoxes_.emplace_back();
        if (batchRuns_.size() < batches_.size()) batchRuns_.emplace_back();
    } else {
        widen(bounds_[target], box);
    }
    std::vector<Bounds>& boxes = batchBoxes_[target];
    if (boxes.size() < kBoxesPerBatch)
        boxes.push_back(box);
    else
        widen(boxes.back(), box);
    std::vector<int>& list = batchIndices_[target];
    for (size_t i = 0; i < indexCount; ++i) list.push_back(base + indices[i]);
    batches_[target].indexCount += static_cast<uint32_t>(indexCount);
    std::vector<BlendRun>& runs = batchRuns_[target];
    // Only the last run can be extended, because order within a batch is drawing order. Quads
    // blended X, X, Y, X give runs of 12, 6 and 6 indices.
    if (runs.empty() || runs.back().blend != blend) runs.push_back({blend, 0, 0});
    runs.back().indexCount += static_cast<uint32_t>(indexCount);
    flattened_ = false;
}

// Costs nothing until triangles have been added since the last call. Batches of 12 and 6 indices
// get firstIndex 0 and 12.
void DrawList::finish() const {
    if (flattened_) return;
    indices_.clear();
    runs_.clear();
    for (size_t i = 0; i < batches_.size(); ++i) {
        batches_[i].firstIndex = static_cast<uint32_t>(indices_.size());
        batches_[i].firstRun = static_cast<uint32_t>(runs_.size());
        batches_[i].runCount = static_cast<uint32_t>(batchRuns_[i].size());
        uint32_t first = batches_[i].firstIndex;
        for (const BlendRun& run : batchRuns_[i]) {
            // Positions are absolute in the flat index array, and a batch's runs cover its indices
            // without a gap.
            runs_.push_back({run.blend, first, run.indexCount});
            first += run.indexCount;
        }
        indices_.insert(indices_.end(), batchIndices_[i].begin(), batchIndices_[i].end());
    }
    flattened_ = true;
}

void DrawList::addQuad(Texture2D* texture, BlendMode blend, const Vertex quad[4]) {
    // The triangles share the edge from corner 1 to corner 2, so corners 0 and 3 must lie opposite
    // each other.
    static constexpr int kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
    addTriangles(texture, blend, quad, 4, kQuadIndices, 6);
}

// Compares the counts first and the bulk data last. Textures are compared by pointer, so changed
// contents go unnoticed here; needsPresent covers those with the generation.
bool DrawList::drawsTheSameAs(const DrawList& other) const {
    const auto& mine = batches();
    const auto& theirs = other.batches();
    if (vertices_.size() != other.vertices_.size() || mine.size() != theirs.size() ||
        indices().size() != other.indices().size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i].texture != theirs[i].texture || mine[i].firstIndex != theirs[i].firstIndex ||
            mine[i].indexCount != theirs[i].indexCount || mine[i].runCount != theirs[i].runCount)
            return false;
    const auto& myRuns = runs();
    const auto& theirRuns = other.runs();
    if (myRuns.size() != theirRuns.size()) return false;
    // The start of a run isn't compared, as it follows from the equal batches and counts.
    for (size_t i = 0; i < myRuns.size(); ++i)
        if (myRuns[i].blend != theirRuns[i].blend || myRuns[i].indexCount != theirRuns[i].indexCount) return false;
    // memcmp would also compare padding bytes, whose values are unspecified, and could report
    // equal vertices as different.
    static_assert(sizeof(Vertex) == sizeof(Vec2) + sizeof(Color4B) + 2 * sizeof(float), "vertices have no padding");
    return std::memcmp(vertices_.data(), other.vertices_.data(), vertices_.size() * sizeof(Vertex)) == 0 &&
           std::memcmp(indices_.data(), other.indices_.data(), indices_.size() * sizeof(int)) == 0;
}

// One difference is enough. The list comparison stands last because it is the costly one.
bool Renderer::needsPresent(Size framePixels, float pixelsPerUnit, uint64_t textureGeneration) const {
    return redrawRequested_ || textureGeneration != presentedGeneration_ || pixelsPerUnit != presentedScale_ ||
           framePixels.width != presentedFrame_.width || framePixels.height != presentedFrame_.height ||
           !list_.drawsTheSameAs(presented_);
}

void Renderer::markPresented(Size framePixels, float pixelsPerUnit, uint64_t textureGeneration) {
    // A full copy, since list_ is rebuilt for each frame.
    presented_ = list_;
    presentedFrame_ = framePixels;
    presentedScale_ = pixelsPerUnit;
    presentedGeneration_ = textureGeneration;
    redrawRequested_ = false;
}

Color4B Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Widened before multiplying, so a large image can't overflow int. With width 10, pixel (3, 2)
    // starts at (2 * 10 + 3) * 4 = 92.
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    // Covers a pixel buffer shorter than the width and height promise.
    if (offset + 3 >= pixels.size()) return {0, 0, 0, 0};
    return {pixels[offset], pixels[offset + 1], pixels[offset + 2], pixels[offset + 3]};
}

}  // namespace engine
