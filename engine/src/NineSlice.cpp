// drawFrame: a frame as one quad, or as a 3x3 grid whose corners keep their size.
#include <algorithm>
#include <utility>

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
        Vertex quad[4];
        const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
        const float us[4] = {u0, u1, u0, u1};
        const float vs[4] = {vBottom, vBottom, vTop, vTop};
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
    Vertex vertices[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            vertices[row * 4 + col] = {nodeToWorld.apply({xs[col], ys[row]}), color, us[col], vs[row]};
    int indices[54];
    int n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            int bl = row * 4 + col, br = bl + 1, tl = bl + 4, tr = tl + 1;
            // Split along bl-tr: SDL's software renderer turns the other split into rounded
            // rectangle copies, which leave one-pixel seams between the slices.
            for (int i : {bl, br, tr, bl, tr, tl}) indices[n++] = i;
        }
    }
    renderer.drawList().addTriangles(texture, blend, vertices, 16, indices, 54);
}

}  // namespace engine
