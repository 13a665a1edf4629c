#pragma once
// One drawing path: nodes append textured, coloured triangles in design units (y up); triangles
// that share a texture join one batch unless something drawn between them overlaps, and the
// backend submits each batch with a single call (or one per blend mode, where it must).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

class Texture2D;

struct Vertex {
    Vec2 position;  // design units, y up
    Color4B color;
    float u = 0, v = 0;  // 0..1, v down from the texture's top
};

/// Consecutive triangles of a batch drawn with one blend mode.
struct BlendRun {
    BlendMode blend = BlendMode::Alpha;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

/// Triangles of one texture. Their blend modes may differ from run to run: a backend that draws
/// every mode as premultiplied alpha (GL) draws the whole batch at once, others run by run.
struct DrawBatch {
    Texture2D* texture = nullptr;  // null: plain colour
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint32_t firstRun = 0;  // into DrawList::runs()
    uint32_t runCount = 0;
};

class DrawList {
public:
    /// How many batches back a submission may join one of its own texture and blend.
    static constexpr size_t kDefaultMergeWindow = 16;

    void clear();
    /// Indices are relative to the given vertices.
    void addTriangles(Texture2D* texture, BlendMode blend, const Vertex* vertices, size_t vertexCount,
                      const int* indices, size_t indexCount);
    /// Corners in order bottom-left, bottom-right, top-left, top-right.
    void addQuad(Texture2D* texture, BlendMode blend, const Vertex quad[4]);
    /// 0 keeps only consecutive runs together: the plain submission order.
    void setMergeWindow(size_t batches) { mergeWindow_ = batches; }
    size_t getMergeWindow() const { return mergeWindow_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    /// Each batch's indices lie contiguous, in batch order.
    const std::vector<int>& indices() const {
        finish();
        return indices_;
    }
    const std::vector<DrawBatch>& batches() const {
        finish();
        return batches_;
    }
    /// Every batch's runs, in batch order.
    const std::vector<BlendRun>& runs() const {
        finish();
        return runs_;
    }
    /// Draws of a backend that blends every mode alike: one a batch.
    size_t drawCallCount() const { return batches_.size(); }
    /// Draws of a backend that needs one a blend mode: one a run.
    size_t runCount() const {
        finish();
        return runs_.size();
    }
    /// Whether drawing this list would give exactly the picture the other one gave (same
    /// vertices, indices and batches; textures compared by identity).
    bool drawsTheSameAs(const DrawList& other) const;

    /// An axis-aligned box in design units.
    struct Bounds {
        float minX, minY, maxX, maxY;
    };

private:
    void finish() const;
    size_t batchToJoin(Texture2D* texture, const Bounds& bounds) const;

    std::vector<Vertex> vertices_;
    mutable std::vector<DrawBatch> batches_;  // first indices are set when flattened
    std::vector<Bounds> bounds_;  // one per batch: all it covers
    // Per batch, the boxes of its submissions (the last one widened once there are many), so a
    // batch spread over the screen does not block what passes between its pieces.
    std::vector<std::vector<Bounds>> batchBoxes_;
    // One list per batch, kept across frames so their capacity is reused.
    std::vector<std::vector<int>> batchIndices_;
    // Per batch, its runs with counts only; first indices are set when flattened.
    std::vector<std::vector<BlendRun>> batchRuns_;
    mutable std::vector<BlendRun> runs_;
    size_t mergeWindow_ = kDefaultMergeWindow;
    mutable std::vector<int> indices_;
    mutable bool flattened_ = true;
};

/// RGBA8 pixels, rows top to bottom.
/// The largest side of an image, a texture and a frame: every GPU we aim at holds it, and a
/// frame or capture of that size still takes only 64 MB.
constexpr int kMaxTextureSide = 4096;

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool empty() const { return width <= 0 || height <= 0; }
    Color4B pixel(int x, int y) const;
};

/// Decodes PNG/JPEG files; logs one line naming the file and returns false when it cannot.
bool decodeImageFile(const std::string& path, Image& out);
/// Writes the PNG whole or not at all (engine/FileWrite.h); logs one line when it cannot.
bool writePngFile(const std::string& path, const Image& image);
/// The PNG of the image into `out`; false (and *why) when it cannot be encoded.
bool encodePng(const Image& image, std::string& out, std::string* why);

/// What the engine needs of a drawing backend.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    /// A backend texture handle for the pixels, or null.
    virtual void* createTexture(const Image& image) = 0;
    virtual void destroyTexture(void* handle) = 0;
    /// Writes pixels over part of a texture it made; false when it cannot (the caller then
    /// makes the texture again).
    virtual bool updateTexture(void* /*handle*/, int /*x*/, int /*y*/, const Image& /*image*/) { return false; }
    /// Clears and draws the list; `pixelsPerUnit` scales design units to frame pixels.
    virtual void render(const DrawList& list, Size framePixels, float pixelsPerUnit, Color4B clearColor) = 0;
    /// Shows what was rendered (windowed); headless does nothing.
    virtual void present() {}
    /// The pixels of the last render.
    virtual bool readPixels(Image& out) = 0;
    /// Whether sprites should cover only their frames' visible boxes: worth it where filling
    /// pixels is what costs, and where a smaller quad fills exactly the same pixels.
    virtual bool prefersVisibleBoxes() const { return false; }
};

/// Collects the frame's draw list; nodes call it from draw().
class Renderer {
public:
    DrawList& drawList() { return list_; }
    const DrawList& drawList() const { return list_; }
    void beginFrame() { list_.clear(); }
    /// Number of submissions the last frame needs.
    size_t getDrawCalls() const { return list_.drawCallCount(); }

    /// Whether the frame just built would show something other than the last one presented:
    /// its list differs, a texture's pixels changed, the frame changed or a redraw was asked for.
    bool needsPresent(Size framePixels, float pixelsPerUnit, uint64_t textureGeneration) const;
    /// Remembers the frame just built as the one on screen.
    void markPresented(Size framePixels, float pixelsPerUnit, uint64_t textureGeneration);
    /// The next frame is presented whatever it shows (the window was uncovered, resized, ...).
    void requestRedraw() { redrawRequested_ = true; }
    /// Sprites submit only their frames' visible boxes (see RenderBackend).
    void setDrawsVisibleBoxes(bool boxes) { visibleBoxes_ = boxes; }
    bool drawsVisibleBoxes() const { return visibleBoxes_; }

private:
    DrawList list_;
    DrawList presented_;  // a copy of what is on screen; its textures are never touched
    Size presentedFrame_;
    float presentedScale_ = 0;
    uint64_t presentedGeneration_ = 0;
    bool redrawRequested_ = true;
    bool visibleBoxes_ = false;
};

}  // namespace engine
