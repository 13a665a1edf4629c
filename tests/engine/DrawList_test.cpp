// Batching of the frame's triangles, and what the colour layer submits.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "support/HeadlessFixture.h"

using engine::BlendMode;
using engine::DrawList;
using engine::Texture2D;
using engine::Vertex;

namespace {

// Only compared as addresses; never dereferenced by the draw list.
Texture2D* fakeTexture(int n) { return reinterpret_cast<Texture2D*>(static_cast<uintptr_t>(0x1000 * n)); }

// No positions are set, so the quads are not placed apart. The batch counts expected below depend
// on that: a quad that could slip past its neighbour would join an earlier batch.
void quad(DrawList& list, Texture2D* texture, BlendMode blend = BlendMode::Alpha) {
    Vertex v[4];
    list.addQuad(texture, blend, v);
}

TEST(DrawListTest, ConsecutiveRunsOfOneTextureShareABatch) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, BlendMode>> submissions;
        size_t batches;
    };
    // A change of texture, plain colour included, starts a new batch here, whereas a change of
    // blend alone does not.
    const Case cases[] = {
        {"one atlas", {{1, BlendMode::Alpha}, {1, BlendMode::Alpha}, {1, BlendMode::Alpha}}, 1},
        {"plain colour between atlas quads splits", {{1, BlendMode::Alpha}, {0, BlendMode::Alpha}, {1, BlendMode::Alpha}}, 3},
        // One batch, two runs: a backend that blends every mode alike draws it at once.
        {"a blend change joins as a run of its own", {{1, BlendMode::Alpha}, {1, BlendMode::Additive}, {1, BlendMode::Additive}}, 1},
        {"two textures alternate", {{1, BlendMode::Alpha}, {2, BlendMode::Alpha}, {1, BlendMode::Alpha}, {2, BlendMode::Alpha}}, 4},
    };
    for (const Case& c : cases) {
        DrawList list;
        for (auto [tex, blend] : c.submissions) quad(list, tex ? fakeTexture(tex) : nullptr, blend);
        EXPECT_EQ(list.drawCallCount(), c.batches) << c.what;
        // The batches must tile the index array: each begins where the one before ended, and
        // together they use it up, so no index is drawn twice or left out.
        uint32_t indices = 0;
        for (const auto& b : list.batches()) {
            EXPECT_EQ(b.firstIndex, indices) << c.what;
            indices += b.indexCount;
        }
        EXPECT_EQ(indices, list.indices().size()) << c.what;
        // Joining saves draw calls, never vertices: each quad still adds its own four.
        EXPECT_EQ(list.vertices().size(), 4 * c.submissions.size()) << c.what;
    }
}

// The last Alpha quad may not go back into the first Alpha run, because the Additive quads between
// them were submitted earlier. The batch of 24 indices thus splits into runs of 6, 12 and 6,
// starting at 0, 6 and 18.
TEST(DrawListTest, RunsKeepEachBlendInOrderWithinItsBatch) {
    DrawList list;
    quad(list, fakeTexture(1), BlendMode::Alpha);
    quad(list, fakeTexture(1), BlendMode::Additive);
    quad(list, fakeTexture(1), BlendMode::Additive);
    quad(list, fakeTexture(1), BlendMode::Alpha);
    ASSERT_EQ(list.batches().size(), 1u);
    const auto& runs = list.runs();
    ASSERT_EQ(runs.size(), 3u);
    const BlendMode blends[] = {BlendMode::Alpha, BlendMode::Additive, BlendMode::Alpha};
    const uint32_t counts[] = {6, 12, 6};
    uint32_t first = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].blend, blends[i]) << i;
        EXPECT_EQ(runs[i].firstIndex, first) << i;
        EXPECT_EQ(runs[i].indexCount, counts[i]) << i;
        first += counts[i];
    }
    EXPECT_EQ(list.batches()[0].runCount, 3u);
    EXPECT_EQ(list.runCount(), 3u);
}

TEST(DrawListTest, IndicesAreRebasedOntoTheSharedVertexArray) {
    DrawList list;
    quad(list, nullptr);
    quad(list, nullptr);
    // Each quad is the triangles 0 1 2 and 2 1 3, which share the edge from 1 to 2. The second
    // quad's indices are raised by 4, the number of vertices already in the list.
    const std::vector<int> expected = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    EXPECT_EQ(list.indices(), expected);
    list.clear();
    EXPECT_EQ(list.drawCallCount(), 0u);
    EXPECT_TRUE(list.vertices().empty());
}

TEST(DrawListTest, ASubmissionWithAnIndexOutsideItsVerticesIsDropped) {
    // The sink swallows whatever is logged about the bad submissions, and it is taken off again
    // before the checks.
    engine::setLogSink([](engine::LogLevel, const std::string&, const std::string&) {});
    DrawList list;
    Vertex v[3];
    // With three vertices the highest valid index is 2. The other two arrays hold a negative index
    // and a count that does not make whole triangles.
    const int bad[] = {0, 1, 3};
    const int negative[] = {0, -1, 2};
    const int partial[] = {0, 1};
    list.addTriangles(nullptr, BlendMode::Alpha, v, 3, bad, 3);
    list.addTriangles(nullptr, BlendMode::Alpha, v, 3, negative, 3);
    list.addTriangles(nullptr, BlendMode::Alpha, v, 3, partial, 2);
    engine::setLogSink(nullptr);
    EXPECT_EQ(list.drawCallCount(), 0u);
    // The vertices must be absent too: a rejected submission that left some behind would shift the
    // base of those that follow.
    EXPECT_TRUE(list.vertices().empty());
}

TEST(ImageTest, PixelsOutsideTheImageAreTransparent) {
    engine::Image image;
    image.width = 2;
    image.height = 1;
    image.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    // Pixel 1 starts at byte 4, so it reads 5, 6, 7, 8. The next two lookups lie one step past the
    // right edge and one row outside the image, and must not read the array.
    EXPECT_EQ(image.pixel(1, 0), engine::Color4B(5, 6, 7, 8));
    EXPECT_EQ(image.pixel(2, 0), engine::Color4B(0, 0, 0, 0));
    EXPECT_EQ(image.pixel(0, -1), engine::Color4B(0, 0, 0, 0));
}

class LayerColorTest : public testsupport::HeadlessFixture {};

TEST_F(LayerColorTest, DrawsOneUntexturedQuadInItsColourAtItsDisplayedOpacity) {
    engine::Scene* scene = engine::Scene::create();
    // Without cascading, the scene's opacity would not reach the layer and its quad would be
    // submitted at 255 instead of 128.
    scene->setCascadeOpacityEnabled(true);
    scene->setOpacity(128);
    engine::LayerColor* layer = engine::LayerColor::create({200, 100, 50, 255}, 40, 20);
    layer->setPosition(10, 30);
    scene->addChild(layer);
    scene->addChild(engine::LayerColor::create({1, 2, 3, 0}));  // fully transparent: nothing to draw
    runScene(scene);

    // Holds what the frame run by runScene() submitted, so it is read before anything else is
    // drawn.
    const DrawList& list = engine::Director::getInstance()->getRenderer()->drawList();
    ASSERT_EQ(list.drawCallCount(), 1u);
    EXPECT_EQ(list.batches()[0].texture, nullptr);
    ASSERT_EQ(list.vertices().size(), 4u);
    // The position (10, 30) plus the size 40 by 20 gives the far corner (50, 50). The order is
    // that of a quad's vertices: bottom left, bottom right, top left, top right.
    const engine::Vec2 corners[4] = {{10, 30}, {50, 30}, {10, 50}, {50, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.vertices()[i].position, corners[i]) << i;
        EXPECT_EQ(list.vertices()[i].color, engine::Color4B(200, 100, 50, 128)) << i;
    }
    EXPECT_EQ(engine::LayerColor::create()->getContentSize(), engine::Size(800, 1423));
}

}  // namespace
