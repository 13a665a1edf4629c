/*
 * Draws a DrawList with GLES 2. render clears the drawable, sets a letterboxed viewport, has
 * buildSegments repack the batches into runs with 16-bit indices, uploads both streams and lets
 * drawSegments draw them. Textures are fetched through Texture2D::getBackendHandle, which calls
 * back into createTexture when it has no handle for this backend. While lost_ is set, GL is left
 * alone: contextLost drops all handles and names, and contextRestored rebuilds programs and
 * buffers, with textures following as they are drawn. A frame goes render, readPixels if wanted,
 * then present.
 */
#include "gl/GlesRenderBackend.h"

#include <algorithm>
#include <cstring>

#include "engine/Letterbox.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "gl/GlesShaders.h"
#include "gl/ImageResample.h"

namespace engine {
namespace {

// WebGL 1 and plain GLES 2 index with 16 bits.
constexpr size_t kMaxSegmentVertices = 65536;

// What a texture handle points at. The size is kept to bound updateTexture, as GLES 2 cannot be
// asked for it.
struct GlTexture {
    GLuint name = 0;
    int width = 0, height = 0;
};

bool consistent(const Image& image) {
    return !image.empty() && image.pixels.size() == size_t(image.width) * size_t(image.height) * 4;
}

// Multiplies two 0..255 fractions, rounding to nearest: 10 * 20 = 200 gives (200 + 127) / 255 = 1,
// where plain division would give 0. 255 leaves the other factor unchanged.
uint8_t times(uint8_t a, uint8_t b) { return uint8_t((a * b + 127) / 255); }

// Everything is drawn as premultiplied alpha, so one blend serves every mode and a batch never
// splits for one; filtering premultiplied texels also keeps dark fringes off soft edges.
std::vector<uint8_t> premultiplied(const Image& image) {
    std::vector<uint8_t> out(image.pixels.size());
    for (size_t i = 0; i + 3 < out.size(); i += 4) {
        const uint8_t a = image.pixels[i + 3];
        out[i] = times(image.pixels[i], a);
        out[i + 1] = times(image.pixels[i + 1], a);
        out[i + 2] = times(image.pixels[i + 2], a);
        out[i + 3] = a;
    }
    return out;
}

// A vertex colour as the premultiplied blend wants it; an additive draw is a premultiplied
// colour with alpha 0 (it adds, and hides nothing behind it).
Color4B blendColor(Color4B c, BlendMode mode) {
    switch (mode) {
        // (200, 100, 0) at alpha 128 becomes (100, 50, 0, 128); the additive case gives the same
        // colour with alpha 0.
        case BlendMode::Alpha: return {times(c.r, c.a), times(c.g, c.a), times(c.b, c.a), c.a};
        case BlendMode::Additive: return {times(c.r, c.a), times(c.g, c.a), times(c.b, c.a), 0};
        case BlendMode::Premultiplied: break;
    }
    return c;
}

}  // namespace

// One draw call's worth of the streams. Its indices count from firstVertex, not from the start of
// the vertex stream.
struct GlesRenderBackend::Segment {
    Texture2D* texture = nullptr;
    uint32_t firstVertex = 0;  // into the frame's vertex stream
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

GlesRenderBackend::GlesRenderBackend(const GlesApi& gl, std::unique_ptr<GlesSurface> surface, Size framePixels)
    : gl_(gl), surface_(std::move(surface)), framePixels_(framePixels) {}

std::unique_ptr<GlesRenderBackend> GlesRenderBackend::create(const GlesApi& gl, std::unique_ptr<GlesSurface> surface,
                                                             Size framePixels, std::string* error) {
    if (!surface) {
        if (error) *error = "no surface to draw on";
        return nullptr;
    }
    std::unique_ptr<GlesRenderBackend> backend(new GlesRenderBackend(gl, std::move(surface), framePixels));
    // On failure the names are already zero, so the destructor that runs here has nothing left to
    // delete.
    if (!backend->makeDeviceObjects(error)) return nullptr;
    auto text = [&](GLenum name) {
        const GLubyte* s = backend->gl_.GetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    backend->description_ = text(GL_RENDERER) + ", " + text(GL_VERSION);
    return backend;
}

GlesRenderBackend::~GlesRenderBackend() {
    // Handles go back while this object can still delete them; a texture that outlives the backend
    // must not keep a pointer to it.
    Texture2D::releaseHandlesOf(this);
    releaseDeviceObjects();
}

// All or nothing: on failure whatever was made is released again. Also runs after a restored
// context, so the uniform locations and the size limit are read anew each time.
bool GlesRenderBackend::makeDeviceObjects(std::string* error) {
    program_ = linkSpriteProgram(gl_, error);
    // Skipped when the first link failed, so `error` keeps that first reason.
    if (program_) plainProgram_ = linkPlainProgram(gl_, error);
    if (!program_ || !plainProgram_) {
        releaseDeviceObjects();
        return false;
    }
    transformUniform_ = gl_.GetUniformLocation(program_, "u_transform");
    samplerUniform_ = gl_.GetUniformLocation(program_, "u_texture");
    plainTransformUniform_ = gl_.GetUniformLocation(plainProgram_, "u_transform");
    GLuint buffers[2] = {0, 0};
    gl_.GenBuffers(2, buffers);
    vertexBuffer_ = buffers[0];
    indexBuffer_ = buffers[1];
    gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSide_);
    if (!vertexBuffer_ || !indexBuffer_) {
        if (error) *error = "cannot make the vertex buffers";
        releaseDeviceObjects();
        return false;
    }
    return true;
}

void GlesRenderBackend::releaseDeviceObjects() {
    // After a loss the names mean nothing, and in a new context the same numbers could belong to
    // other objects.
    if (!lost_) {
        const GLuint buffers[2] = {vertexBuffer_, indexBuffer_};
        if (vertexBuffer_ || indexBuffer_) gl_.DeleteBuffers(2, buffers);
        if (program_) gl_.DeleteProgram(program_);
        if (plainProgram_) gl_.DeleteProgram(plainProgram_);
    }
    // Zeroed names make a second call harmless. Zeroed capacities make upload give the next
    // buffers storage before writing to them.
    program_ = plainProgram_ = vertexBuffer_ = indexBuffer_ = 0;
    vertexCapacity_ = indexCapacity_ = 0;
}

void GlesRenderBackend::contextLost() {
    if (lost_) return;
    // Set before the two releases below, which read it to decide whether to call GL.
    lost_ = true;
    // The names died with the context: only the wrappers are freed (see destroyTexture).
    Texture2D::releaseHandlesOf(this);
    releaseDeviceObjects();
}

bool GlesRenderBackend::contextRestored(const GlesApi& gl, std::string* error) {
    // Drops the old names and handles first, even if nobody reported the loss, so none is used
    // with the new context.
    if (!lost_) contextLost();
    gl_ = gl;
    // Cleared before building, so that a failure halfway deletes the new objects through GL. If
    // building fails it is set again, and the backend goes on drawing nothing.
    lost_ = false;
    if (makeDeviceObjects(error)) return true;
    lost_ = true;
    return false;
}

void* GlesRenderBackend::createTexture(const Image& image) {
    if (lost_ || !consistent(image)) return nullptr;
    if (image.width > maxTextureSide_ || image.height > maxTextureSide_) {
        // Logged once per backend, since a texture that cannot be made is tried again at every
        // draw. Both kinds of failure share the flag.
        if (!loggedTextureFailure_) {
            loggedTextureFailure_ = true;
            logError("render", format("cannot make a %dx%d texture: the largest side here is %d", image.width,
                                      image.height, int(maxTextureSide_)));
        }
        return nullptr;
    }
    auto* texture = new GlTexture{0, image.width, image.height};
    gl_.GenTextures(1, &texture->name);
    gl_.BindTexture(GL_TEXTURE_2D, texture->name);
    // No mipmaps and clamped edges: what GLES 2 allows for sizes that are not powers of two.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Clears errors left by earlier calls, so that the check after TexImage2D does not blame this
    // image for them.
    while (gl_.GetError() != GL_NO_ERROR) {
    }
    const std::vector<uint8_t> pixels = premultiplied(image);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const GLenum status = gl_.GetError();
    if (status != GL_NO_ERROR || texture->name == 0) {
        if (!loggedTextureFailure_) {
            loggedTextureFailure_ = true;
            logError("render", format("cannot make a %dx%d texture: GL error 0x%x", image.width, image.height,
                                      unsigned(status)));
        }
        destroyTexture(texture);
        return nullptr;
    }
    return texture;
}

// Frees the wrapper even when the context is lost; only the GL name is then left alone. Takes
// null, and a wrapper whose name is 0.
void GlesRenderBackend::destroyTexture(void* handle) {
    auto* texture = static_cast<GlTexture*>(handle);
    if (!texture) return;
    if (!lost_ && texture->name) gl_.DeleteTextures(1, &texture->name);
    delete texture;
}

// False tells Texture2D to destroy the handle and make the whole texture again later. The patch is
// premultiplied like the full upload, or its edges would show against the rest.
bool GlesRenderBackend::updateTexture(void* handle, int x, int y, const Image& image) {
    auto* texture = static_cast<GlTexture*>(handle);
    if (lost_ || !texture || !consistent(image) || x < 0 || y < 0 || image.width > texture->width - x ||
        image.height > texture->height - y)
        return false;
    gl_.BindTexture(GL_TEXTURE_2D, texture->name);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<uint8_t> pixels = premultiplied(image);
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return true;
}

// Each batch's triangles become one or more segments whose vertices are copied in first-use
// order, so every segment indexes its own run with 16 bits however far apart its pieces lay.
void GlesRenderBackend::buildSegments(const DrawList& list) {
    const std::vector<Vertex>& vertices = list.vertices();
    const std::vector<int>& indices = list.indices();
    streamVertices_.clear();
    streamIndices_.clear();
    segments_.clear();
    // The two remap arrays only grow, so a smaller frame reuses them and clears just the part it
    // needs.
    if (remapStamp_.size() < vertices.size()) {
        remapStamp_.resize(vertices.size());
        remapIndex_.resize(vertices.size());
    }
    // Stamp 0 means not copied yet; the first segment takes stamp 1.
    std::fill(remapStamp_.begin(), remapStamp_.begin() + ptrdiff_t(vertices.size()), 0u);
    uint32_t stamp = 0;
    const std::vector<BlendRun>& runs = list.runs();
    for (const DrawBatch& batch : list.batches()) {
        // Reset for each batch, so a segment never spans two textures.
        Segment* segment = nullptr;
        for (uint32_t r = batch.firstRun; r < batch.firstRun + batch.runCount && r < runs.size(); ++r) {
            const BlendRun& run = runs[r];
            if (size_t(run.firstIndex) + run.indexCount > indices.size()) continue;
            for (uint32_t i = run.firstIndex; i + 2 < run.firstIndex + run.indexCount; i += 3) {
                const size_t used = streamVertices_.size() - (segment ? segment->firstVertex : 0);
                // Allows for three new vertices even if some are shared. With 65533 used the
                // triangle still fits, its last index being 65535; with 65534 a new segment
                // starts.
                if (!segment || used + 3 > kMaxSegmentVertices) {
                    segments_.push_back(
                        {batch.texture, uint32_t(streamVertices_.size()), uint32_t(streamIndices_.size()), 0});
                    segment = &segments_.back();
                    // A new stamp makes all earlier remaps stale at once, so the array needs no
                    // clearing between segments. A vertex used in two segments is copied into
                    // both.
                    ++stamp;
                }
                for (uint32_t k = 0; k < 3; ++k) {
                    const auto source = size_t(indices[i + k]);
                    if (remapStamp_[source] != stamp) {
                        remapStamp_[source] = stamp;
                        remapIndex_[source] = uint16_t(streamVertices_.size() - segment->firstVertex);
                        Vertex copy = vertices[source];
                        // The blend mode is folded into the colour, so runs of different modes can
                        // stay in one segment.
                        copy.color = blendColor(copy.color, run.blend);
                        streamVertices_.push_back(copy);
                    }
                    streamIndices_.push_back(remapIndex_[source]);
                }
                segment->indexCount += 3;
            }
        }
    }
}

void GlesRenderBackend::render(const DrawList& list, Size framePixels, float pixelsPerUnit, Color4B clearColor) {
    // Reset before the early returns, so a frame that draws nothing reports 0.
    lastDrawCalls_ = 0;
    if (lost_) return;
    framePixels_ = framePixels;
    const Size drawable = surface_->drawablePixels();
    const Letterbox box =
        letterboxFor(int(drawable.width), int(drawable.height), int(framePixels.width), int(framePixels.height));
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // Clear obeys the scissor but not the viewport, so with the test off the letterbox bars get
    // the clear colour too.
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Viewport(0, 0, GLsizei(drawable.width), GLsizei(drawable.height));
    gl_.ClearColor(clearColor.r / 255.0f, clearColor.g / 255.0f, clearColor.b / 255.0f, clearColor.a / 255.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    // GL's y already runs up, as design units do.
    gl_.Viewport(box.x, GLint(drawable.height) - box.y - box.h, box.w, box.h);

    buildSegments(list);
    if (segments_.empty()) return;

    // Scales design units to clip space, with -1 as offset: 800 pixels at 2 per unit give sx =
    // 0.005, so x = 400 lands on 400 * 0.005 - 1 = 1, the right edge.
    const float sx = 2 * pixelsPerUnit / framePixels.width, sy = 2 * pixelsPerUnit / framePixels.height;
    gl_.UseProgram(plainProgram_);
    gl_.Uniform4f(plainTransformUniform_, sx, sy, -1.0f, -1.0f);
    // The sprite program must be the last one used here, since drawSegments starts by assuming it
    // is current.
    gl_.UseProgram(program_);
    gl_.Uniform4f(transformUniform_, sx, sy, -1.0f, -1.0f);
    gl_.Uniform1i(samplerUniform_, 0);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    upload(GL_ARRAY_BUFFER, vertexCapacity_, streamVertices_.data(), streamVertices_.size() * sizeof(Vertex));
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    upload(GL_ELEMENT_ARRAY_BUFFER, indexCapacity_, streamIndices_.data(), streamIndices_.size() * sizeof(uint16_t));
    for (GLuint attribute = 0; attribute < 3; ++attribute) gl_.EnableVertexAttribArray(attribute);
    gl_.Enable(GL_BLEND);
    // The source is added whole and the target scaled by 1 - source alpha; with alpha 0 the target
    // stays whole, which makes the draw additive.
    gl_.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawSegments();
}

// The buffers keep their storage from frame to frame and grow by half again when too small:
// making new storage every frame costs the driver an allocation (llvmpipe maps fresh pages).
void GlesRenderBackend::upload(GLenum target, size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity + capacity / 2);
        gl_.BufferData(target, GLsizeiptr(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    gl_.BufferSubData(target, 0, GLsizeiptr(bytes), data);
}

void GlesRenderBackend::drawSegments() {
    // 8 bytes of position, 4 of colour and 8 of texture coordinates.
    static_assert(sizeof(Vertex) == 20, "the vertex layout below follows engine::Vertex");
    constexpr GLsizei stride = sizeof(Vertex);
    GLuint boundTexture = 0, boundProgram = program_;
    // Matches no segment, so the first one drawn sets the attribute pointers even when it starts
    // at vertex 0.
    int64_t boundBase = -1;
    for (const Segment& segment : segments_) {
        GLuint name = 0;
        if (segment.texture) {
            // May upload the texture right here, in the middle of the frame; that leaves the
            // vertex and index buffer bindings alone.
            auto* texture = static_cast<GlTexture*>(segment.texture->getBackendHandle(this));
            if (!texture) continue;  // drawn as nothing rather than as a coloured block
            name = texture->name;
        }
        const GLuint wanted = name ? program_ : plainProgram_;
        if (wanted != boundProgram) {
            gl_.UseProgram(wanted);
            boundProgram = wanted;
        }
        if (name && name != boundTexture) {
            gl_.BindTexture(GL_TEXTURE_2D, name);
            boundTexture = name;
        }
        if (int64_t(segment.firstVertex) != boundBase) {
            // GLES 2 draws take no base vertex, so the attribute pointers move instead: a segment
            // starting at vertex 1000 reads from byte 20000.
            const size_t base = size_t(segment.firstVertex) * sizeof(Vertex);
            gl_.VertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<const void*>(base + offsetof(Vertex, position)));
            gl_.VertexAttribPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                    reinterpret_cast<const void*>(base + offsetof(Vertex, color)));
            gl_.VertexAttribPointer(kUvAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<const void*>(base + offsetof(Vertex, u)));
            boundBase = segment.firstVertex;
        }
        // With an index buffer bound, the last argument is a byte offset into it, two bytes per
        // index.
        gl_.DrawElements(GL_TRIANGLES, GLsizei(segment.indexCount), GL_UNSIGNED_SHORT,
                         reinterpret_cast<const void*>(size_t(segment.firstIndex) * sizeof(uint16_t)));
        ++lastDrawCalls_;
    }
}

void GlesRenderBackend::present() {
    if (!lost_) surface_->swap();
}

// Reads the back buffer, so it must come after render and before present.
bool GlesRenderBackend::readPixels(Image& out) {
    if (lost_) {
        logError("render", "cannot read the frame: the GL context is lost");
        return false;
    }
    const Size drawable = surface_->drawablePixels();
    const int frameW = int(framePixels_.width), frameH = int(framePixels_.height);
    // Computed again as render did it, so the drawable must still have the size it had then.
    const Letterbox box = letterboxFor(int(drawable.width), int(drawable.height), frameW, frameH);
    if (box.w <= 0 || box.h <= 0) return false;
    Image shown;
    shown.width = box.w;
    shown.height = box.h;
    shown.pixels.resize(size_t(box.w) * size_t(box.h) * 4);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // Turns the box's distance from the top into GL's from the bottom: height 1000, y 50 and h 800
    // read from row 150.
    gl_.ReadPixels(box.x, GLint(drawable.height) - box.y - box.h, box.w, box.h, GL_RGBA, GL_UNSIGNED_BYTE,
                   shown.pixels.data());
    if (gl_.GetError() != GL_NO_ERROR) {
        logError("render", "cannot read the frame: glReadPixels failed");
        return false;
    }
    // GL's rows run bottom to top.
    const size_t row = size_t(box.w) * 4;
    std::vector<uint8_t> swapRow(row);
    // Swaps rows from both ends inwards; with an odd height the middle row stays where it is.
    for (int top = 0, bottom = box.h - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = shown.pixels.data() + size_t(top) * row;
        uint8_t* b = shown.pixels.data() + size_t(bottom) * row;
        std::memcpy(swapRow.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swapRow.data(), row);
    }
    // The caller gets the frame at its own size whatever the window's; only a box of another size
    // is resampled.
    out = (box.w == frameW && box.h == frameH) ? std::move(shown) : resampleBilinear(shown, frameW, frameH);
    return true;
}

}  // namespace engine
