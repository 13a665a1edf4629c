// Textures, the texture cache with its loader thread, and image files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Image;
using engine::Texture2D;
using engine::TextureCache;

// Fills an image with one colour, four bytes a pixel in the order r, g, b, a. A 4 by 4 image has 4
// * 4 * 4 = 64 bytes, and tests shorten that to get an inconsistent one.
Image solidImage(int w, int h, engine::Color4B c) {
    Image image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b, c.a});
    return image;
}

// Counts what the engine asks of a backend, and which handles it gives back.
class CountingBackend : public engine::RenderBackend {
public:
    void* createTexture(const Image&) override {
        ++created;
        // The running count serves as the handle, so the first is 1 and not null. Two backends
        // hand out the same values; a test tells them apart by whose destroyed list a handle ends
        // up in.
        return reinterpret_cast<void*>(uintptr_t(created));
    }
    void destroyTexture(void* handle) override { destroyed.push_back(handle); }
    void render(const engine::DrawList&, engine::Size, float, engine::Color4B) override {}
    bool readPixels(Image&) override { return false; }
    int created = 0;
    std::vector<void*> destroyed;
};

// Counts lines and not occurrences: a line holding the text twice counts once, and an empty text
// matches each line.
size_t linesMentioning(const std::vector<std::string>& lines, const std::string& text) {
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

class TextureTest : public testsupport::HeadlessFixture {
protected:
    std::string writeFile(const std::string& name, const std::string& bytes) {
        // The name is appended without a separator, so dataDir() has to end in one.
        const std::string path = dataDir() + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Reads at most count bytes and cuts the buffer to what was read. A file that cannot be opened
    // gives an empty string, so callers check the size before relying on it.
    static std::string assetBytes(const std::string& name, size_t count) {
        std::ifstream in(std::string(TALLOWBRINE_ASSETS_DIR) + "/" + name, std::ios::binary);
        std::string bytes(count, '\0');
        in.read(bytes.data(), std::streamsize(count));
        bytes.resize(size_t(in.gcount()));
        return bytes;
    }
};

TEST_F(TextureTest, ContentSizeIsPixelsOverTheContentScale) {
    Texture2D* texture = Texture2D::createWithImage(solidImage(320, 64, {1, 2, 3, 255}));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixelsWide(), 320);
    EXPECT_EQ(texture->getPixelsHigh(), 64);
    // The fixture starts with a scale of 2: 320 / 2 = 160 and 64 / 2 = 32. The same texture
    // answers differently once the scale is 1, so the size follows the current scale and is not
    // fixed at creation.
    EXPECT_EQ(texture->getContentSize(), engine::Size(160, 32));
    engine::Director::getInstance()->setContentScaleFactor(1);
    EXPECT_EQ(texture->getContentSize(), engine::Size(320, 64));
}

TEST_F(TextureTest, RejectsImagesWithoutConsistentPixels) {
    Image wrongCount = solidImage(4, 4, {0, 0, 0, 255});
    // Leaves 63 bytes where 4 * 4 * 4 = 64 are needed. This image and the empty one are both
    // refused, with a line each.
    wrongCount.pixels.pop_back();
    EXPECT_EQ(Texture2D::createWithImage(Image{}), nullptr);
    EXPECT_EQ(Texture2D::createWithImage(wrongCount), nullptr);
    EXPECT_EQ(linesMentioning(logLines(), "[texture]"), 2u);
}

TEST_F(TextureTest, HandleIsMadeLazilyOncePerBackendAndGivenBackToItsMaker) {
    // Declared outside the block so that both backends outlive the texture, which still calls
    // destroyTexture when it dies.
    CountingBackend first, second;
    void* firstHandle = nullptr;
    {
        engine::RefPtr<Texture2D> texture(Texture2D::createWithImage(solidImage(2, 2, {9, 9, 9, 255})));
        EXPECT_EQ(texture->getBackendHandle(), nullptr) << "no backend yet";
        engine::Director::getInstance()->setRenderBackend(&first);
        firstHandle = texture->getBackendHandle();
        EXPECT_NE(firstHandle, nullptr);
        // Asking again returns the same handle, and the count stays at 1: the texture is uploaded
        // once for a backend.
        EXPECT_EQ(texture->getBackendHandle(), firstHandle);
        EXPECT_EQ(first.created, 1);

        // The backend passed in takes the place of the director's. A texture holds one handle at a
        // time, so moving to the second backend first returns the handle of the first.
        void* secondHandle = texture->getBackendHandle(&second);
        ASSERT_EQ(first.destroyed, std::vector<void*>{firstHandle}) << "the old handle goes back to its maker";
        EXPECT_EQ(second.created, 1);

        // The autorelease pool still holds a reference to the new texture. It must be drained, or
        // reset() would not be the last release and the handle would not come back yet.
        engine::AutoreleasePool::getInstance()->clear();
        texture.reset();
        EXPECT_EQ(second.destroyed, std::vector<void*>{secondHandle});
    }
    // The director still points at a backend on this stack, so it is cleared before the test
    // returns.
    engine::Director::getInstance()->setRenderBackend(nullptr);
    EXPECT_EQ(first.destroyed.size(), 1u);
}

TEST_F(TextureTest, ReleasedHandlesAreNotDestroyedAgain) {
    CountingBackend backend;
    engine::RefPtr<Texture2D> texture(Texture2D::createWithImage(solidImage(2, 2, {9, 9, 9, 255})));
    void* handle = texture->getBackendHandle(&backend);
    // Returns the handles this backend made while their textures live on. The texture must forget
    // its handle here, or its destructor below would give the same one back a second time.
    Texture2D::releaseHandlesOf(&backend);
    EXPECT_EQ(backend.destroyed, std::vector<void*>{handle});
    engine::AutoreleasePool::getInstance()->clear();
    texture.reset();
    EXPECT_EQ(backend.destroyed.size(), 1u);
}

TEST_F(TextureTest, AddImageCachesByAssetAndFindsItByPathToo) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache->addImage("particleFiles/stick.png");
    ASSERT_TRUE(texture);
    EXPECT_GT(texture->getPixelsWide(), 0);
    EXPECT_EQ(cache->addImage("particleFiles/stick.png"), texture);
    // The short name and the resolved path must lead to the same entry, or one image could be
    // loaded twice.
    const std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename("particleFiles/stick.png");
    EXPECT_EQ(cache->getTextureForKey(fullPath), texture);
    runFrames(1);  // the pool drains: the cache keeps its reference
    EXPECT_EQ(cache->getTextureForKey("particleFiles/stick.png"), texture);
    EXPECT_GE(texture->getReferenceCount(), 1u);
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureForKey("particleFiles/stick.png"), nullptr);
}

TEST_F(TextureTest, AddImageOfAMissingOrBrokenFileGivesNullAndOneLine) {
    writeFile("garbage.png", "this is not an image");
    // An empty name, a missing file, a file that is no image and a directory. The search for the
    // name in the log line matches trivially for the empty one, so the other three carry that
    // check.
    const std::string names[] = {"", "no/such/image.png", dataDir() + "garbage.png", dataDir()};
    for (const std::string& name : names) {
        headless().clearLogLines();
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr) << name;
        ASSERT_EQ(logLines().size(), 1u) << name;
        EXPECT_NE(logLines()[0].find("[texture]"), std::string::npos);
        EXPECT_NE(logLines()[0].find(name), std::string::npos) << logLines()[0];
    }
}

TEST_F(TextureTest, AsyncLoadDeliversOnTheMainThreadAtTheNextFrame) {
    const std::thread::id mainThread = std::this_thread::get_id();
    struct Delivery {
        Texture2D* texture;
        std::thread::id thread;
        uint64_t frame;
    };
    std::vector<std::pair<std::string, Delivery>> deliveries;
    // Makes a callback that notes who was called, on which thread and in which frame. The label is
    // copied because the callback runs long after record() has returned; the list is shared by
    // reference.
    auto record = [&](const std::string& label) {
        return [&deliveries, label](Texture2D* texture) {
            deliveries.push_back(
                {label, {texture, std::this_thread::get_id(), engine::Director::getInstance()->getTotalFrames()}});
        };
    };
    const uint64_t before = engine::Director::getInstance()->getTotalFrames();
    TextureCache* cache = TextureCache::getInstance();
    cache->addImageAsync("pListFiles/game-assets-1.png", record("atlas"));
    // The failing load sits between two good ones, so the order check also covers a failure: it
    // must keep its place and neither jump ahead nor hold up stick.
    cache->addImageAsync("no/such/file.png", record("missing"));
    cache->addImageAsync("particleFiles/stick.png", record("stick"));
    EXPECT_TRUE(deliveries.empty()) << "never called back from inside the request";

    stepFrame();  // a headless frame waits for the loads started before it
    ASSERT_EQ(deliveries.size(), 3u);
    const char* order[] = {"atlas", "missing", "stick"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(deliveries[i].first, order[i]) << "callbacks keep the order of the requests";
        EXPECT_EQ(deliveries[i].second.thread, mainThread);
        // The counter still has its old value inside the callbacks, which places them within the
        // step and before the frame is counted.
        EXPECT_EQ(deliveries[i].second.frame, before) << "during the first frame after the request";
    }
    EXPECT_TRUE(deliveries[0].second.texture);
    EXPECT_EQ(deliveries[1].second.texture, nullptr);
    EXPECT_EQ(deliveries[2].second.texture, cache->getTextureForKey("particleFiles/stick.png"));
    EXPECT_EQ(cache->getTextureForKey("pListFiles/game-assets-1.png"), deliveries[0].second.texture);
    EXPECT_EQ(linesMentioning(logLines(), "no/such/file.png"), 1u);

    runFrames(3);
    EXPECT_EQ(deliveries.size(), 3u) << "each callback runs once";
}

TEST_F(TextureTest, AsyncLoadOfACachedImageGivesTheCachedTexture) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* cached = cache->addImage("particleFiles/stick.png");
    ASSERT_TRUE(cached);
    std::vector<Texture2D*> got;
    cache->addImageAsync("particleFiles/stick.png", [&](Texture2D* t) { got.push_back(t); });
    cache->addImageAsync("particleFiles/stick.png", [&](Texture2D* t) { got.push_back(t); });
    // No frame runs between the two requests and this call, so both callbacks are still waiting
    // when the cache is emptied.
    cache->removeAllTextures();  // the second request still gets a texture, loaded again
    stepFrame();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0]);
    // Both requests must end with one texture, and it must be the one the cache holds now. It is
    // not compared with cached, whose reference the cache gave up above.
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(cache->getTextureForKey("particleFiles/stick.png"), got[0]);
}

TEST_F(TextureTest, WaitForPendingLoadsHandsEveryStartedLoadOver) {
    TextureCache* cache = TextureCache::getInstance();
    int delivered = 0;
    for (int i = 0; i < 4; ++i) cache->addImageAsync("pListFiles/game-assets-1.png", [&](Texture2D*) { ++delivered; });
    cache->waitForPendingLoads();
    EXPECT_EQ(delivered, 0) << "callbacks run in a frame, not inside the wait";
    // Headless frames wait for loads by themselves and would hide a wait that returned too early.
    // With this on they do not, so four deliveries in one step mean that the decoding was done
    // before it.
    engine::Director::getInstance()->setRasterizeEveryFrame(true);  // a window: frames do not wait
    stepFrame();
    EXPECT_EQ(delivered, 4);
    cache->waitForPendingLoads();  // nothing pending: returns at once
}

// The page has no threads: loads decode at the start of a frame and keep the thread's contract.
TEST_F(TextureTest, WithoutTheLoaderThreadCallbacksStillComeOnTheNextFrame) {
    // Switches the loader thread off for this test and back on in the destructor, which also runs
    // when an ASSERT returns early. The reset in each drops the cache made under the previous
    // setting.
    struct NoLoaderThread {
        NoLoaderThread() { TextureCache::setLoaderThreadEnabled(false); TextureCache::reset(); }
        ~NoLoaderThread() { TextureCache::setLoaderThreadEnabled(true); TextureCache::reset(); }
    } noThread;
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "window frames" : "headless frames");
        engine::Director::getInstance()->setRasterizeEveryFrame(window);
        TextureCache* cache = TextureCache::getInstance();
        // The second round would otherwise find the atlas from the first one cached, and the check
        // that nothing is decoded inside the request would fail.
        cache->removeAllTextures();
        std::vector<std::pair<std::string, Texture2D*>> got;
        std::vector<std::thread::id> threads;
        auto record = [&](const char* name) {
            // The name is captured by copy because it is a parameter of record(), gone by the time
            // the callback runs. The rest is taken by reference and lives until the end of the
            // round, after the last callback.
            return [&, name](Texture2D* t) {
                got.emplace_back(name, t);
                threads.push_back(std::this_thread::get_id());
                // A load asked from a callback comes a frame later again.
                if (std::string(name) == "atlas") cache->addImageAsync("particleFiles/stick.png", [&](Texture2D* s) { got.emplace_back("chained", s); });
            };
        };
        cache->addImageAsync("pListFiles/game-assets-1.png", record("atlas"));
        cache->addImageAsync("no/such/file.png", record("missing"));
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(cache->getTextureForKey("pListFiles/game-assets-1.png"), nullptr) << "nothing decoded inside the request";
        stepFrame();
        // Two and not three: the load requested from inside the atlas callback has to wait for the
        // next step, so a callback that asks for more cannot keep one frame busy.
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].first, "atlas");
        EXPECT_TRUE(got[0].second);
        EXPECT_EQ(got[1].first, "missing");
        EXPECT_EQ(got[1].second, nullptr);
        for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
        stepFrame();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[2].first, "chained");
        EXPECT_EQ(got[2].second, cache->getTextureForKey("particleFiles/stick.png"));
        runFrames(2);
        EXPECT_EQ(got.size(), 3u) << "each callback runs once";
    }
}

// Requests are dropped with the cache that took them, whatever stage they have reached. The
// callbacks refer to a local of the test, so a late one would show up as a count above 0.
TEST_F(TextureTest, ResettingTheCacheWithLoadsInFlightDropsTheirCallbacks) {
    int delivered = 0;
    for (int i = 0; i < 8; ++i)
        TextureCache::getInstance()->addImageAsync("pListFiles/game-assets-1.png", [&](Texture2D*) { ++delivered; });
    TextureCache::reset();
    // Two frames give a stray callback the chance to arrive before the count is checked.
    runFrames(2);
    EXPECT_EQ(delivered, 0);
    // A fresh cache loads again.
    TextureCache::getInstance()->addImageAsync("particleFiles/stick.png", [&](Texture2D* t) { delivered += t ? 1 : 0; });
    stepFrame();
    EXPECT_EQ(delivered, 1);
}

TEST_F(TextureTest, DecodeImageFileFailsCleanlyOnBrokenFiles) {
    // The 1 << 20 is an upper limit of 1,048,576 bytes and not the expected size; the string is
    // cut to what the file holds.
    const std::string png = assetBytes("particleFiles/stick.png", 1 << 20);
    // With more than 64 bytes, half the file is at least 32, longer than the 8 bytes of the PNG
    // signature. The truncated case thus breaks off later than the one with the header alone.
    ASSERT_GT(png.size(), 64u);
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing", dataDir() + "missing.png"},
        {"empty", writeFile("empty.png", "")},
        {"text", writeFile("text.png", "hello, not a picture")},
        {"png header only", writeFile("header.png", png.substr(0, 8))},
        {"truncated png", writeFile("truncated.png", png.substr(0, png.size() / 2))},
        {"directory", dataDir()},
    };
    for (const Case& c : cases) {
        headless().clearLogLines();
        // A marker image, so that a failed decode which cleared or resized its output would be
        // noticed.
        Image out = solidImage(1, 1, {7, 7, 7, 7});
        EXPECT_FALSE(engine::decodeImageFile(c.path, out)) << c.name;
        EXPECT_EQ(out.width, 1) << c.name << ": the output is left alone";
        ASSERT_EQ(logLines().size(), 1u) << c.name;
        EXPECT_NE(logLines()[0].find(c.path), std::string::npos) << logLines()[0];
    }
}

TEST_F(TextureTest, PngFilesRoundTripPixelsExactly) {
    Image image;
    image.width = 3;
    image.height = 2;
    // Six pixels of four bytes. Several have partial alpha, and the third is blue with alpha 0: a
    // round trip that multiplied colour by alpha would turn it black, so the exact comparison
    // shows that colours are kept as given.
    image.pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 255, 255, 255, 255};
    const std::string path = dataDir() + "round.png";
    ASSERT_TRUE(engine::writePngFile(path, image));
    Image back;
    ASSERT_TRUE(engine::decodeImageFile(path, back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, image.pixels);
}

TEST_F(TextureTest, WritePngFileRefusesWhatItCannotWrite) {
    Image bad = solidImage(2, 2, {0, 0, 0, 255});
    // Three bytes where 2 * 2 * 4 = 16 are needed.
    bad.pixels.resize(3);
    const Image good = solidImage(2, 2, {0, 0, 0, 255});
    EXPECT_FALSE(engine::writePngFile(dataDir() + "bad.png", bad));
    EXPECT_FALSE(engine::writePngFile(dataDir() + "bad.png", Image{}));
    // The image itself is fine here; the folder does not exist, so this refusal comes from opening
    // the file.
    EXPECT_FALSE(engine::writePngFile(dataDir() + "no/such/dir/x.png", good));
    // The bad images must be refused before a file is created, so that no empty or partial picture
    // is left behind.
    EXPECT_FALSE(std::filesystem::exists(dataDir() + "bad.png"));
    // One line for each of the three refusals above.
    EXPECT_EQ(linesMentioning(logLines(), "[image]"), 3u);
}

}  // namespace
