// Batches of one texture and blend joining across others that nothing covers: fewer draw calls,
// the same picture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "sdl/SdlRenderBackend.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::BlendMode;
using engine::Color4B;
using engine::DrawList;
using engine::Image;
using engine::Texture2D;
using engine::Vertex;

// Only compared as addresses; never dereferenced by the draw list.
Texture2D* fakeTexture(int n) { return reinterpret_cast<Texture2D*>(static_cast<uintptr_t>(0x1000 * n)); }

// A rectangle in design units; x and y are its lowest corner. The blend has a default so that the
// tables can leave it out.
struct Quad {
    int texture;  // 0: plain colour
    float x, y, w, h;
    BlendMode blend = BlendMode::Alpha;
};

void addRect(DrawList& list, Texture2D* texture, BlendMode blend, float x, float y, float w, float h,
             Color4B color = {255, 255, 255, 255}) {
    // Corners go bottom left, bottom right, top left, top right, the order that addQuad's two
    // triangles, 0 1 2 and 2 1 3, expect. v is 1 at the bottom because texture rows run downwards.
    const Vertex quad[4] = {{{x, y}, color, 0, 1}, {{x + w, y}, color, 1, 1}, {{x, y + h}, color, 0, 0},
                            {{x + w, y + h}, color, 1, 0}};
    list.addQuad(texture, blend, quad);
}

// Undoes fakeTexture(): the address divided by 0x1000 is the number again, and a null texture
// comes back as 0, as in Quad::texture.
std::vector<int> batchTextures(const DrawList& list) {
    std::vector<int> out;
    for (const auto& b : list.batches()) out.push_back(int(reinterpret_cast<uintptr_t>(b.texture) / 0x1000));
    return out;
}

// A new quad may move back into an earlier batch of its texture only if it touches nothing in the
// batches it would jump over, since it is then drawn before them. Touching its own batch does not
// matter.
TEST(DrawListMerge, JoinsAnEarlierBatchOnlyWhenNothingBetweenIsCovered) {
    struct Case {
        const char* what;
        std::vector<Quad> quads;
        std::vector<int> batches;  // texture of each batch, in order
    };
    // In the case of the cover further back, the last quad spans y 45 to 55. It passes texture 3
    // at 100 but meets texture 2 at 50 to 60, so it starts a fourth batch. In the spread case the
    // pieces of texture 1 lie at x 0 to 10 and 200 to 210. One box around both would hold back the
    // quad at 150, so the pieces have to be tested separately for it to join texture 2.
    const Case cases[] = {
        {"B over A, A over B: order kept", {{1, 0, 0, 10, 10}, {2, 5, 5, 10, 10}, {1, 8, 8, 10, 10}}, {1, 2, 1}},
        {"A, B, A all apart: one A batch", {{1, 0, 0, 10, 10}, {2, 50, 0, 10, 10}, {1, 100, 0, 10, 10}}, {1, 2}},
        {"the second A covers only the first A", {{1, 0, 0, 10, 10}, {2, 50, 0, 10, 10}, {1, 5, 5, 10, 10}}, {1, 2}},
        {"shared edges count as covered", {{1, 0, 0, 10, 10}, {2, 10, 0, 10, 10}, {1, 20, 0, 10, 10}}, {1, 2, 1}},
        {"corners touching count as covered", {{1, 0, 0, 10, 10}, {2, 10, 10, 10, 10}, {1, 20, 20, 10, 10}},
         {1, 2, 1}},
        {"plain colour joins plain colour", {{0, 0, 0, 10, 10}, {1, 50, 0, 10, 10}, {0, 100, 0, 10, 10}}, {0, 1}},
        {"another blend joins its texture's batch",
         {{1, 0, 0, 10, 10}, {2, 50, 0, 10, 10}, {1, 100, 0, 10, 10, BlendMode::Additive}},
         {1, 2}},
        {"past several apart batches",
         {{1, 0, 0, 10, 10}, {2, 50, 0, 10, 10}, {3, 100, 0, 10, 10}, {2, 150, 0, 10, 10}, {1, 200, 0, 10, 10}},
         {1, 2, 3}},
        {"a cover further back stops the search",
         {{1, 0, 0, 10, 10}, {2, 0, 50, 10, 10}, {3, 0, 100, 10, 10}, {1, 0, 45, 10, 10}},
         {1, 2, 3, 1}},
        // Joined triangles widen their batch's bound: B at 300 would otherwise slip under the A there.
        {"a joined bound covers what joined it",
         {{2, 900, 0, 10, 10}, {1, 0, 0, 10, 10}, {3, 600, 0, 10, 10}, {1, 300, 0, 10, 10}, {2, 300, 0, 10, 10}},
         {2, 1, 3, 2}},
        {"passes between the pieces of a spread batch",
         {{2, 100, 0, 10, 10}, {1, 0, 0, 10, 10}, {1, 200, 0, 10, 10}, {2, 150, 0, 10, 10}},
         {2, 1}},
    };
    for (const Case& c : cases) {
        DrawList list;
        for (const Quad& q : c.quads)
            addRect(list, q.texture ? fakeTexture(q.texture) : nullptr, q.blend, q.x, q.y, q.w, q.h);
        EXPECT_EQ(batchTextures(list), c.batches) << c.what;
        EXPECT_EQ(list.drawCallCount(), c.batches.size()) << c.what;
    }
}

// The window counts the batches looked at from the end, the one to be joined included. With one
// batch between, a window of 1 sees only that batch and gives 3 calls, while a window of 2 reaches
// the first quad and gives 2. Likewise the default window just reaches past one batch fewer than
// its own size.
TEST(DrawListMerge, LooksBackOnlyOverItsWindow) {
    struct Case {
        size_t window;
        int between;  // apart batches of other textures between two A quads
        size_t batches;
    };
    const Case cases[] = {
        {DrawList::kDefaultMergeWindow, int(DrawList::kDefaultMergeWindow) - 1, DrawList::kDefaultMergeWindow},
        {DrawList::kDefaultMergeWindow, int(DrawList::kDefaultMergeWindow), DrawList::kDefaultMergeWindow + 2},
        {0, 1, 3},
        {1, 1, 3},
        {2, 1, 2},
    };
    for (const Case& c : cases) {
        DrawList list;
        list.setMergeWindow(c.window);
        addRect(list, fakeTexture(1), BlendMode::Alpha, 0, 0, 10, 10);
        // Each quad is 10 wide and they start 20 apart, so none touches another or the last quad
        // at y 50. Only the window can then prevent the join.
        for (int i = 0; i < c.between; ++i) addRect(list, fakeTexture(2 + i), BlendMode::Alpha, 100.f + 20 * i, 0, 10, 10);
        addRect(list, fakeTexture(1), BlendMode::Alpha, 0, 50, 10, 10);
        EXPECT_EQ(list.drawCallCount(), c.batches) << "window " << c.window << ", " << c.between << " between";
    }
}

// Past its first pieces a batch keeps widening its last box: still nothing under it may slip past.
TEST(DrawListMerge, ABatchOfManyPiecesStillBlocksWhatEachPieceCovers) {
    // With 4 pieces the last one spans x 60 to 70, and the small quad of texture 2 at 62 lies on
    // it. It may not slip under texture 1 to reach its own first batch at y 500, so the order
    // stays 2, 1, 2 for every count.
    for (int pieces : {4, 16, 17, 40}) {
        DrawList list;
        addRect(list, fakeTexture(2), BlendMode::Alpha, 0, 500, 10, 10);
        for (int i = 0; i < pieces; ++i) addRect(list, fakeTexture(1), BlendMode::Alpha, 20.f * i, 0, 10, 10);
        addRect(list, fakeTexture(2), BlendMode::Alpha, 20.f * (pieces - 1) + 2, 2, 4, 4);  // on the last piece
        EXPECT_EQ(batchTextures(list), (std::vector<int>{2, 1, 2})) << pieces << " pieces";
        addRect(list, fakeTexture(3), BlendMode::Alpha, 0, 900, 10, 10);
        // This one steps back over texture 3 and the second batch of texture 2, touching neither,
        // and joins texture 1. The batches remain 2, 1, 2, 3, which makes four calls; a join
        // refused would make five.
        addRect(list, fakeTexture(1), BlendMode::Alpha, 2, 2, 4, 4);  // on the first piece, under nothing since
        EXPECT_EQ(list.drawCallCount(), 4u) << pieces << " pieces";
    }
}

TEST(DrawListMerge, EachBatchsIndicesLieTogetherAndFollowLaterAdditions) {
    DrawList list;
    addRect(list, fakeTexture(1), BlendMode::Alpha, 0, 0, 10, 10);
    addRect(list, fakeTexture(2), BlendMode::Alpha, 50, 0, 10, 10);
    addRect(list, fakeTexture(1), BlendMode::Alpha, 100, 0, 10, 10);
    // Vertices stay in submission order, so the quads own 0 to 3, 4 to 7 and 8 to 11. Only the
    // indices are regrouped: both quads of texture 1 come first, with bases 0 and 8, then the one
    // of texture 2 with base 4.
    const std::vector<int> joined = {0, 1, 2, 2, 1, 3, 8, 9, 10, 10, 9, 11, 4, 5, 6, 6, 5, 7};
    EXPECT_EQ(list.indices(), joined);
    ASSERT_EQ(list.batches().size(), 2u);
    EXPECT_EQ(list.batches()[0].firstIndex, 0u);
    EXPECT_EQ(list.batches()[0].indexCount, 12u);
    EXPECT_EQ(list.batches()[1].firstIndex, 12u);
    EXPECT_EQ(list.batches()[1].indexCount, 6u);

    // Read once, then added to: the flattened view must not be stale.
    addRect(list, fakeTexture(2), BlendMode::Alpha, 150, 0, 10, 10);
    EXPECT_EQ(list.indices().size(), 24u);
    EXPECT_EQ(list.batches()[1].firstIndex, 12u);
    EXPECT_EQ(list.batches()[1].indexCount, 12u);
    // The fourth quad's vertices start at 12, and its six indices come after the twelve of batch 0
    // and the first six of batch 1, hence from position 18.
    EXPECT_EQ(std::vector<int>(list.indices().begin() + 18, list.indices().end()),
              (std::vector<int>{12, 13, 14, 14, 13, 15}));

    // Cleared lists reuse their batches' storage; nothing of the old frame may leak in.
    list.clear();
    // Vertex numbering starts again at 0, and the reused batch must count 6 indices, not add them
    // to the 12 it held before.
    addRect(list, fakeTexture(3), BlendMode::Alpha, 0, 0, 10, 10);
    EXPECT_EQ(list.indices(), (std::vector<int>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(list.batches()[0].indexCount, 6u);
}

// Every ordered comparison with NaN is false, so a plain overlap test could take such a quad to be
// apart from everything. It has to count as covering instead: the second quad of texture 1 may not
// pass the NaN quad before it, and the last quad may not pass back over texture 1.
TEST(DrawListMerge, TrianglesWithoutAPlaceKeepTheirOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DrawList list;
    addRect(list, fakeTexture(1), BlendMode::Alpha, 0, 0, 10, 10);
    addRect(list, fakeTexture(2), BlendMode::Alpha, nan, 0, 10, 10);
    addRect(list, fakeTexture(1), BlendMode::Alpha, 100, 0, 10, 10);
    addRect(list, fakeTexture(2), BlendMode::Alpha, nan, nan, 10, 10);
    EXPECT_EQ(batchTextures(list), (std::vector<int>{1, 2, 1, 2}));
}

// Pixels of a list drawn joined and drawn in plain submission order must be the same.
class DrawListMergePixels : public testsupport::HeadlessFixture {
protected:
    // At this scale the 160 rows span about 1422 units, the height over which the throng test
    // scatters its sprites.
    static constexpr engine::Size kFrame{90, 160};
    static constexpr float kPixelsPerUnit = 0.1125f;  // 800 units over 90 pixels: edges fall between pixels

    void SetUp() override {
        HeadlessFixture::SetUp();
        std::string error;
        backend_ = engine::SdlRenderBackend::createOffscreen(kFrame, &error);
        ASSERT_TRUE(backend_) << error;
        // Two of the three textures are translucent, so drawing overlapping quads in the wrong
        // order changes the blended result.
        const Color4B colours[3] = {{255, 40, 40, 200}, {40, 255, 40, 255}, {60, 60, 255, 160}};
        for (const Color4B& c : colours) {
            Image image;
            image.width = image.height = 2;
            // The four texels differ in blue, so a mistake in the texture coordinates shows in the
            // picture as well. Values below zero wrap around in uint8_t, which does no harm
            // because they need only differ.
            for (int i = 0; i < 4; ++i) image.pixels.insert(image.pixels.end(), {c.r, c.g, uint8_t(c.b - 30 * i), c.a});
            textures_.emplace_back(Texture2D::createWithImage(image));
            ASSERT_TRUE(textures_.back());
        }
    }
    // The textures are released while the backend they were made for still exists.
    void TearDown() override {
        textures_.clear();
        backend_.reset();
        HeadlessFixture::TearDown();
    }
    // Both lists of a comparison go through this one backend with the same frame, scale and
    // background, which leaves the order of drawing as the only difference. EXPECT is used because
    // ASSERT cannot return from a function with a result.
    Image draw(const DrawList& list) {
        backend_->render(list, kFrame, kPixelsPerUnit, Color4B(10, 10, 10, 255));
        Image image;
        EXPECT_TRUE(backend_->readPixels(image));
        return image;
    }
    // Numbers start at 1, and 0 means plain colour, as in Quad::texture.
    Texture2D* texture(int n) { return n ? textures_[size_t(n - 1)].get() : nullptr; }

    std::unique_ptr<engine::SdlRenderBackend> backend_;
    std::vector<engine::RefPtr<Texture2D>> textures_;
};

// A quad turned about its centre, so the software renderer takes its triangle path.
void addTurned(DrawList& list, Texture2D* texture, BlendMode blend, float cx, float cy, float half, float degrees,
               Color4B color) {
    const float r = degrees * 3.14159265f / 180.f, c = std::cos(r), s = std::sin(r);
    // Rotates an offset from the centre counterclockwise with y up. At 90 degrees, the corner
    // (-10, -10) lands at (10, -10).
    auto at = [&](float dx, float dy) { return engine::Vec2(cx + dx * c - dy * s, cy + dx * s + dy * c); };
    const Vertex quad[4] = {{at(-half, -half), color, 0, 1}, {at(half, -half), color, 1, 1},
                            {at(-half, half), color, 0, 0}, {at(half, half), color, 1, 0}};
    list.addQuad(texture, blend, quad);
}

TEST_F(DrawListMergePixels, JoinedBatchesDrawTheSamePicture) {
    struct Layout {
        const char* what;
        std::vector<Quad> quads;
        // When false, the number of calls is not checked, only the picture.
        bool joins;  // whether merging must save a call here
    };
    // The near neighbours leave gaps of 0.1 unit, about 0.011 pixel: edges at 101.3 and 101.4 both
    // fall in pixel column 11. In the additive layout six quads become four batches. The second
    // pair joins the first, but the last quad covers the plain strip at y 500 to 600 and has to
    // stay after it.
    const Layout layouts[] = {
        {"A, B over it, A over B", {{1, 0, 0, 300, 300}, {2, 150, 150, 300, 300}, {1, 250, 250, 300, 300}}, false},
        {"A, B apart, A", {{1, 0, 0, 300, 300}, {2, 400, 0, 300, 300}, {1, 0, 400, 300, 300}}, true},
        // Less than a pixel apart: rounding may not make them share a pixel either way.
        {"near neighbours at fractions of a pixel",
         {{1, 0, 0, 101.3f, 200}, {2, 101.4f, 0, 100, 200}, {1, 201.5f, 0, 100, 200}, {3, 301.6f, 0, 100, 200},
          {2, 401.7f, 0, 100, 200}},
         true},
        {"additive between alpha",
         {{1, 0, 0, 400, 400}, {2, 100, 100, 200, 200, BlendMode::Additive}, {1, 500, 0, 200, 200},
          {2, 550, 50, 100, 100, BlendMode::Additive}, {0, 0, 500, 800, 100}, {1, 0, 450, 300, 300}},
         true},
    };
    for (const Layout& l : layouts) {
        DrawList joined, ordered;
        // A window of 0 turns off looking back, which makes this list the reference in submission
        // order.
        ordered.setMergeWindow(0);
        for (DrawList* list : {&joined, &ordered})
            for (const Quad& q : l.quads) addRect(*list, texture(q.texture), q.blend, q.x, q.y, q.w, q.h, {200, 220, 255, 230});
        if (l.joins) {
            EXPECT_LT(joined.drawCallCount(), ordered.drawCallCount()) << l.what;
        }
        // Compared byte for byte, with no tolerance, since merging may not move even a rounding
        // step.
        EXPECT_EQ(draw(joined).pixels, draw(ordered).pixels) << l.what;
    }
}

TEST_F(DrawListMergePixels, AThrongOfTurnedSpritesDrawsTheSamePictureInFewerCalls) {
    // The fixed seed lets a failure repeat on the next run.
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(random() % 10000) / 10000.f; };
    DrawList joined, ordered;
    ordered.setMergeWindow(0);
    for (int i = 0; i < 300; ++i) {
        const int tex = int(random() % 4);
        const BlendMode blend = random() % 3 == 0 ? BlendMode::Additive : BlendMode::Alpha;
        const float cx = uniform(0, 800), cy = uniform(0, 1422), half = uniform(5, 60), turn = uniform(0, 90);
        // Alpha runs from 100 to 255, so no sprite is invisible and most let what is under them
        // show through, which exposes a wrong order.
        const Color4B colour(uint8_t(random() % 256), uint8_t(random() % 256), uint8_t(random() % 256),
                             uint8_t(100 + random() % 156));
        // The random values are drawn once and given to both lists; drawing them separately for
        // each list would compare two different scenes.
        for (DrawList* list : {&joined, &ordered}) addTurned(*list, texture(tex), blend, cx, cy, half, turn, colour);
    }
    EXPECT_LT(joined.drawCallCount(), ordered.drawCallCount());
    EXPECT_EQ(draw(joined).pixels, draw(ordered).pixels);
}

}  // namespace
