// The frame list reader and the sprite frame cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {

// Tests reading frame lists in two steps: first the parser on plain text, which fills a map of
// rectangles and a texture name, then the cache, which also loads the texture and can check frames
// against it. The string helpers wrap XML fragments into a complete list, so a case needs to spell
// out only the part that matters. The cache tests run on the headless fixture and use its captured
// log lines to see what was reported.
const std::string kData = std::string(TALLOWBRINE_SOURCE_DIR) + "/tests/engine/data/";

// The fragment goes in as it stands, without escaping, so a case can pass malformed entries as
// well as good ones.
std::string listWith(const std::string& frameEntries, const std::string& tail = "") {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frameEntries +
           "</dict>" + tail + "</dict></plist>";
}

std::string frame(const std::string& name, const std::string& body) {
    return "<key>" + name + "</key><dict>" + body + "</dict>";
}

size_t countContaining(const std::vector<std::string>& lines, const std::string& needle) {
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

}  // namespace

TEST(FrameListParse, ReadsTheDictionaryFormAndTheOlderIntegerKeys) {
    auto text = FileUtils::getInstance()->readText(kData + "frames_good.plist");
    ASSERT_TRUE(text);
    std::map<std::string, Rect> frames;
    std::string textureFile;
    ASSERT_TRUE(SpriteFrameCache::parseFrameList(*text, frames, textureFile));
    EXPECT_EQ(textureFile, "frames_atlas.png");
    ASSERT_EQ(frames.size(), 4u);  // the parser does not know the texture, so "outside" is still here
    // operator[] would quietly add a default Rect for a missing name, so the size is asserted
    // before these lookups.
    EXPECT_EQ(frames["red.png"], Rect(0, 0, 32, 32));
    EXPECT_EQ(frames["blue.png"], Rect(32, 0, 32, 32));
    EXPECT_EQ(frames["old_style.png"], Rect(0, 8, 64, 16));
}

TEST(FrameListParse, BadListsFailAndBadFramesAreLeftOut) {
    const std::string good = frame("ok.png", "<key>frame</key><string>{{1,2},{3,4}}</string>");
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        std::vector<std::string> frames;
    };
    // Only a list without a usable frames dictionary fails as a whole. A bad frame is left out
    // while ok.png beside it survives, so those cases still expect true. 4e100 is past the float
    // maximum of about 3.4e38, and a width of 0 is refused as well.
    const Case cases[] = {
        {"not XML", "<plist><dict><key>frames", false, {}},
        {"empty text", "", false, {}},
        {"no frames dictionary", "<plist><dict><key>metadata</key><dict/></dict></plist>", false, {}},
        {"frames is not a dictionary", "<plist><dict><key>frames</key><array/></dict></plist>", false, {}},
        {"a good frame", listWith(good), true, {"ok.png"}},
        {"rotated frame", listWith(good + frame("r.png", "<key>frame</key><string>{{0,0},{8,8}}</string>"
                                                         "<key>rotated</key><true/>")),
         true, {"ok.png"}},
        {"rectangle with three numbers",
         listWith(good + frame("b.png", "<key>frame</key><string>{{0,0},{8}}</string>")),
         true, {"ok.png"}},
        {"rectangle with text", listWith(good + frame("b.png", "<key>frame</key><string>{{a,0},{8,8}}</string>")),
         true, {"ok.png"}},
        {"zero width", listWith(good + frame("z.png", "<key>frame</key><string>{{0,0},{0,8}}</string>")), true,
         {"ok.png"}},
        {"missing integer key", listWith(good + frame("o.png", "<key>x</key><integer>0</integer>")), true, {"ok.png"}},
        {"integer key beyond a float",
         listWith(good + frame("h.png", "<key>x</key><integer>0</integer><key>y</key><real>4e100</real>"
                                        "<key>width</key><integer>8</integer><key>height</key><integer>8</integer>")),
         true, {"ok.png"}},
        {"format 3 textureRect", listWith(frame("t.png", "<key>textureRect</key><string>{{4,4},{8,8}}</string>")),
         true, {"t.png"}},
        {"frame entry that is not a dictionary", listWith(good + "<key>s.png</key><string>x</string>"), true,
         {"ok.png"}},
    };
    for (const Case& c : cases) {
        // New for each case, so a failing list is also shown to leave no frames behind.
        std::map<std::string, Rect> frames;
        std::string textureFile;
        EXPECT_EQ(SpriteFrameCache::parseFrameList(c.text, frames, textureFile), c.ok) << c.what;
        std::vector<std::string> names;
        // A map iterates in key order, so the expected names would have to be sorted if a case had
        // more than one.
        for (auto& [name, rect] : frames) names.push_back(name);
        EXPECT_EQ(names, c.frames) << c.what;
    }
}

class FrameCacheTest : public testsupport::HeadlessFixture {};

TEST_F(FrameCacheTest, LoadsFramesWithTheirTextureAndLeavesOutFramesBeyondIt) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kData + "frames_good.plist"));
    auto* cache = SpriteFrameCache::getInstance();
    for (const char* name : {"red.png", "blue.png", "old_style.png"}) EXPECT_TRUE(cache->hasFrame(name)) << name;
    EXPECT_FALSE(cache->hasFrame("outside.png"));
    // The frame that lies beyond the texture is reported once by name, and the rest of the list
    // still loads.
    EXPECT_EQ(countContaining(logLines(), "outside.png"), 1u);

    SpriteFrame* blue = cache->getSpriteFrameByName("blue.png");
    ASSERT_TRUE(blue);
    ASSERT_TRUE(blue->getTexture());
    EXPECT_EQ(blue->getTexture()->getPixelsWide(), 64);
    // The rectangle is in pixels; the original size is in points, 32 / 2 = 16 with the scale
    // factor of 2.
    EXPECT_EQ(blue->getRectInPixels(), Rect(32, 0, 32, 32));
    EXPECT_EQ(blue->getOriginalSize(), Size(16, 16));  // content scale factor 2
    // Frames of one list share one texture, which is what lets them batch.
    EXPECT_EQ(cache->getSpriteFrameByName("red.png")->getTexture(), blue->getTexture());
}

TEST_F(FrameCacheTest, UnreadableListsFailWithOneLineNamingTheFile) {
    for (const char* file : {"frames_broken.plist", "no_such_list.plist", "frames_no_texture.plist"}) {
        headless().clearLogLines();
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kData + file)) << file;
        EXPECT_EQ(countContaining(logLines(), file), 1u) << file;
        // A failed list must not leave red.png behind, wherever in the load it failed.
        EXPECT_FALSE(SpriteFrameCache::getInstance()->hasFrame("red.png")) << file;
    }
}

TEST_F(FrameCacheTest, UnknownFrameGivesNoSprite) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kData + "frames_good.plist"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    Sprite* sprite = Sprite::createWithSpriteFrameName("red.png");
    ASSERT_TRUE(sprite);
    EXPECT_FALSE(sprite->setSpriteFrame("nope.png"));
    // The refused change leaves the old frame in place; comparing pointers shows it is the cached
    // object itself.
    EXPECT_EQ(sprite->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("red.png"));
}

TEST_F(FrameCacheTest, TheGameAtlasLoads) {
    // A relative name, so this one is looked up under the assets root and not in kData.
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pListFiles/game-assets-1.plist"));
    EXPECT_TRUE(SpriteFrameCache::getInstance()->hasFrame("stick.png"));
    EXPECT_TRUE(SpriteFrameCache::getInstance()->hasFrame("round_rect_2.png"));
    // Any complaint from the sprite module fails the test, even when both frames above are there.
    EXPECT_EQ(countContaining(logLines(), "[sprite]"), 0u);
}
