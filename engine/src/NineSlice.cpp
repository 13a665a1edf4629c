// drawFrame: a frame as one quad, or as a 3x3 grid whose corners keep their size.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Drawables.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace engine {

namespace {

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Shrinks two caps proportionally when the length is too short for both.
void fitCaps(float& first, float& second, float length) {
    float total = first + second;
    if (total > length && total > 0) {
        float k = length / total;
        first *= k;
        second *= k;
    }
}

// SDL 2.26's software renderer crashes on a textured triangle whose doubled area reaches about
// 2^19 square pixels (legs of ~724 px) when its texels lie far into a large atlas. Stretched
// slices are therefore cut into cells of at most this many units: safe up to ~2.8 pixels a unit.
// Whole grid lines are cut, so no T-junctions appear and the slices still meet without seams.
constexpr float kMaxCellUnits = 256;
constexpr int kMaxPiecesPerSlice = 16;

// The grid lines along one axis: the four slice edges plus the cuts inside long slices.
struct GridLines {
    float at[3 * kMaxPiecesPerSlice + 1];
    float tex[3 * kMaxPiecesPerSlice + 1];
    int count = 0;
};

GridLines gridLines(const float (&edges)[4], const float (&texEdges)[4]) {
    GridLines lines;
    lines.at[0] = edges[0];
    lines.tex[0] = texEdges[0];
    lines.count = 1;
    for (int slice = 0; slice < 3; ++slice) {
        const float length = edges[slice + 1] - edges[slice];
        int pieces = 1;
        if (length > kMaxCellUnits) pieces = std::min(kMaxPiecesPerSlice, int(std::ceil(length / kMaxCellUnits)));
        for (int k = 1; k <= pieces; ++k) {
            const float t = float(k) / float(pieces);
            // The last cut is the slice edge itself, exactly.
            lines.at[lines.count] = k == pieces ? edges[slice + 1] : lerp(edges[slice], edges[slice + 1], t);
            lines.tex[lines.count] = k == pieces ? texEdges[slice + 1] : lerp(texEdges[slice], texEdges[slice + 1], t);
            ++lines.count;
        }
    }
    return lines;
}

}  // namespace

void drawFrame(Renderer& renderer, const AffineTransform& nodeToWorld, SpriteFrame* frame, Size size,
               Color4B color, BlendMode blend, const Rect* centerRectNormalized, bool flippedX) {
    if (!frame || !frame->getTexture()) return;
    if (!isFiniteSize(size) || size.width <= 0 || size.height <= 0) return;
    Texture2D* texture = frame->getTexture();
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    if (tw <= 0 || th <= 0) return;

    const Rect& px = frame->getRectInPixels();
    float u0 = px.getMinX() / tw, u1 = px.getMaxX() / tw;
    const float vTop = px.getMinY() / th, vBottom = px.getMaxY() / th;
    if (flippedX) std::swap(u0, u1);

    if (!centerRectNormalized) {
        // Only the part that can show anything, where the backend gains by it: the same
        // mapping from frame to texels, over less of the frame.
        const Rect& box = frame->getVisibleBox();
        Rect part(0, 0, 1, 1);
        if (renderer.drawsVisibleBoxes() && box.size.width > 0 && box.size.height > 0) part = box;
        const float left = flippedX ? 1 - part.getMaxX() : part.getMinX();
        const float right = flippedX ? 1 - part.getMinX() : part.getMaxX();
        const float x0 = left * size.width, x1 = right * size.width;
        const float y0 = (1 - part.getMaxY()) * size.height, y1 = (1 - part.getMinY()) * size.height;
        const float ul = lerp(u0, u1, left), ur = lerp(u0, u1, right);
        const float vb = lerp(vTop, vBottom, part.getMaxY()), vt = lerp(vTop, vBottom, part.getMinY());
        Vertex quad[4];
        const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        const float us[4] = {ul, ur, ul, ur};
        const float vs[4] = {vb, vb, vt, vt};
        for (int i = 0; i < 4; ++i) quad[i] = {nodeToWorld.apply(corners[i]), color, us[i], vs[i]};
        renderer.drawList().addQuad(texture, blend, quad);
        return;
    }

    Rect c = *centerRectNormalized;
    // Mirrored, the frame's right cap becomes the drawn left one.
    if (flippedX) c.origin.x = 1 - c.origin.x - c.size.width;
    const Size fs = frame->getOriginalSize();
    float left = c.origin.x * fs.width, right = (1 - c.origin.x - c.size.width) * fs.width;
    float top = c.origin.y * fs.height, bottom = (1 - c.origin.y - c.size.height) * fs.height;
    fitCaps(left, right, size.width);
    fitCaps(bottom, top, size.height);

    const float xs[4] = {0, left, size.width - right, size.width};
    const float us[4] = {u0, lerp(u0, u1, c.origin.x), lerp(u0, u1, c.origin.x + c.size.width), u1};
    const float ys[4] = {0, bottom, size.height - top, size.height};
    const float vs[4] = {vBottom, lerp(vTop, vBottom, c.origin.y + c.size.height), lerp(vTop, vBottom, c.origin.y),
                         vTop};
    const GridLines columns = gridLines(xs, us);
    const GridLines rows = gridLines(ys, vs);
    const int nx = columns.count, ny = rows.count;

    std::vector<Vertex> vertices(size_t(nx) * size_t(ny));
    for (int row = 0; row < ny; ++row)
        for (int col = 0; col < nx; ++col)
            vertices[size_t(row * nx + col)] = {nodeToWorld.apply({columns.at[col], rows.at[row]}), color,
                                                columns.tex[col], rows.tex[row]};
    std::vector<int> indices;
    indices.reserve(size_t(nx - 1) * size_t(ny - 1) * 6);
    for (int row = 0; row + 1 < ny; ++row) {
        for (int col = 0; col + 1 < nx; ++col) {
            int bl = row * nx + col, br = bl + 1, tl = bl + nx, tr = tl + 1;
            // The same split as a single quad: SDL's software renderer draws such an unrotated
            // pair as a rectangle copy, while its triangle path can crash on stretched triangles
            // deep in a large atlas. The backend snaps corners to pixels, so slices meet seamlessly.
            for (int i : {bl, br, tl, tl, br, tr}) indices.push_back(i);
        }
    }
    renderer.drawList().addTriangles(texture, blend, vertices.data(), vertices.size(), indices.data(), indices.size());
}

}  // namespace engine
