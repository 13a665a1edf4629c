#pragma once
// The drawing backend on OpenGL ES 2.0 (WebGL 1 in the page): the frame's vertices and indices go
// up in one buffer each, every batch is one indexed draw (two past 65,536 vertices, since WebGL 1
// indexes with 16 bits), through one shader pair for textured triangles and one for plain ones.
#include <memory>
#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "GlesApi.h"

namespace engine {

/// What the backend needs of whoever made the context: its drawable and a way to show it.
class GlesSurface {
public:
    virtual ~GlesSurface() = default;
    /// The default framebuffer's size in pixels (a resized window differs from the frame).
    virtual Size drawablePixels() const = 0;
    virtual void swap() = 0;
};

class GlesRenderBackend : public RenderBackend {
public:
    /// Needs the context current; null and *error when the shaders or buffers cannot be made.
    static std::unique_ptr<GlesRenderBackend> create(const GlesApi& gl, std::unique_ptr<GlesSurface> surface,
                                                     Size framePixels, std::string* error);
    ~GlesRenderBackend() override;

    void* createTexture(const Image& image) override;
    void destroyTexture(void* handle) override;
    bool updateTexture(void* handle, int x, int y, const Image& image) override;
    void render(const DrawList& list, Size framePixels, float pixelsPerUnit, Color4B clearColor) override;
    void present() override;
    bool readPixels(Image& out) override;
    /// Filling pixels is most of a sprite's cost on llvmpipe and on phones alike, and GL draws
    /// a part of a quad exactly as it drew those pixels of the whole.
    bool prefersVisibleBoxes() const override { return true; }

    /// The context and all it held are gone: every handle is forgotten, none deleted.
    void contextLost();
    /// A fresh context is current: the shaders and buffers are made again, and textures are
    /// uploaded again as they are drawn (from their files where the pixels were let go).
    bool contextRestored(const GlesApi& gl, std::string* error);
    bool isContextLost() const { return lost_; }

    size_t getLastDrawCallCount() const { return lastDrawCalls_; }
    GlesSurface* surface() const { return surface_.get(); }
    /// The GL renderer and version strings, for the log line that says what draws.
    const std::string& description() const { return description_; }

private:
    GlesRenderBackend(const GlesApi& gl, std::unique_ptr<GlesSurface> surface, Size framePixels);
    bool makeDeviceObjects(std::string* error);
    void releaseDeviceObjects();
    struct Segment;
    void buildSegments(const DrawList& list);
    void drawSegments();
    void upload(GLenum target, size_t& capacity, const void* data, size_t bytes);

    GlesApi gl_;
    std::unique_ptr<GlesSurface> surface_;
    Size framePixels_;
    GLuint program_ = 0, plainProgram_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    GLint transformUniform_ = -1, samplerUniform_ = -1, plainTransformUniform_ = -1;
    GLint maxTextureSide_ = 0;
    size_t vertexCapacity_ = 0, indexCapacity_ = 0;  // bytes of storage the buffers have
    bool lost_ = false;
    bool loggedTextureFailure_ = false;
    size_t lastDrawCalls_ = 0;
    std::string description_;

    // Reused every frame so a steady scene allocates nothing.
    std::vector<Vertex> streamVertices_;
    std::vector<uint16_t> streamIndices_;
    std::vector<Segment> segments_;
    std::vector<uint32_t> remapStamp_;  // per list vertex: the segment that last copied it, + 1
    std::vector<uint16_t> remapIndex_;  // per list vertex: where that copy sits in its segment
};

}  // namespace engine
