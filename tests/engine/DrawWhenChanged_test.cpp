// Frames are drawn and shown only when what they show changed.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Director;

// Draws nothing; counts what it is asked to do.
class CountingBackend : public engine::RenderBackend {
public:
    // Any non-null handle will do as a texture. It is the backend itself, so destroyTexture() must
    // not free it.
    void* createTexture(const engine::Image&) override { return this; }
    void destroyTexture(void*) override {}
    bool updateTexture(void*, int, int, const engine::Image&) override { return true; }
    void render(const engine::DrawList&, engine::Size, float, engine::Color4B) override { ++renders; }
    void present() override { ++presents; }
    bool readPixels(engine::Image&) override { return false; }
    // Counted apart, so that a frame drawn but never shown can be told from one that was skipped
    // altogether.
    int renders = 0, presents = 0;
};

engine::Image pixels(int w, int h) {
    engine::Image image;
    image.width = w;
    image.height = h;
    // Every byte is 200, alpha included, which makes a slightly translucent grey.
    image.pixels.assign(size_t(w * h * 4), 200);
    return image;
}

class DrawWhenChanged : public testsupport::HeadlessFixture {
protected:
    // The backend must be in place before build(), whose frames are already drawn through it to
    // get the baseline.
    void SetUp() override {
        HeadlessFixture::SetUp();
        Director* director = Director::getInstance();
        director->setRenderBackend(&backend_);
        director->setRasterizeEveryFrame(true);
        build();
    }
    // A scene with a sprite and a label, shown and then left still.
    void build() {
        // Runs from SetUp and again before each case of the table, so that a case starts with a
        // new still scene and not with the actions or changes of the one before.
        scene_ = engine::Scene::create();
        sprite_ = engine::Sprite::createWithTexture(engine::Texture2D::createWithImage(pixels(16, 16)));
        sprite_->setPosition(100, 100);
        scene_->addChild(sprite_);
        label_ = engine::Label::createWithTTF("12", "fonts/NunitoSans-Bold.ttf", 30);
        ASSERT_TRUE(label_);
        label_->setPosition(400, 600);
        scene_->addChild(label_);
        Director::getInstance()->replaceScene(scene_);
        // These frames take in the scene change and its first drawing; the baseline is read only
        // afterwards, so they do not count as presents of the test.
        runFrames(3);
        presentsBefore_ = backend_.presents;
    }
    // backend_ is a member of the fixture, so the director has to drop its pointer before the
    // fixture is destroyed.
    void TearDown() override {
        Director::getInstance()->setRenderBackend(nullptr);
        HeadlessFixture::TearDown();
    }
    int presentsSince() const { return backend_.presents - presentsBefore_; }

public:  // the cases' lambdas change these

    CountingBackend backend_;
    engine::Scene* scene_ = nullptr;
    engine::Sprite* sprite_ = nullptr;
    engine::Label* label_ = nullptr;
    int presentsBefore_ = 0;
};

TEST_F(DrawWhenChanged, EachChangeIsShownOnceAndAStillSceneNotAtAll) {
    struct Case {
        const char* name;
        std::function<void(DrawWhenChanged&)> change;  // run before the 60 counted frames
        int presents;                                  // of those 60 frames
    };
    // The counts follow from 60 frames to the second: an action of 0.5 s changes 30 of them, and
    // one of 2 s is still running after all 60. A single change costs one present, after which the
    // scene is still again.
    const Case cases[] = {
        {"a still scene", [](DrawWhenChanged&) {}, 0},
        {"an action running for the whole second",
         [](DrawWhenChanged& t) { t.sprite_->runAction(engine::MoveBy::create(2.0f, {100, 0})); }, 60},
        {"an action of half a second, then still",
         [](DrawWhenChanged& t) { t.sprite_->runAction(engine::MoveBy::create(0.5f, {100, 0})); }, 30},
        {"a label whose text changed", [](DrawWhenChanged& t) { t.label_->setString("345"); }, 1},
        {"a label given the text it has", [](DrawWhenChanged& t) { t.label_->setString("12"); }, 0},
        {"a node moved and moved back before the frame",
         [](DrawWhenChanged& t) {
             // build() left the sprite at (100, 100), so the next frame finds the same picture.
             // What counts is the result at the time of the frame, not that a setter was called.
             t.sprite_->setPosition(300, 300);
             t.sprite_->setPosition(100, 100);
         },
         0},
        {"a node moved", [](DrawWhenChanged& t) { t.sprite_->setPosition(120, 100); }, 1},
        {"a node hidden", [](DrawWhenChanged& t) { t.sprite_->setVisible(false); }, 1},
        {"a node added",
         [](DrawWhenChanged& t) { t.scene_->addChild(engine::Sprite::createWithTexture(t.sprite_->getTexture())); },
         1},
        {"a node removed", [](DrawWhenChanged& t) { t.label_->removeFromParent(); }, 1},
        {"a redraw asked for (the window was uncovered)",
         [](DrawWhenChanged&) { Director::getInstance()->requestRedraw(); }, 1},
        {"a texture's pixels patched",
         [](DrawWhenChanged& t) { t.sprite_->getTexture()->updateRegion(0, 0, pixels(2, 2)); }, 1},
    };
    for (const Case& c : cases) {
        build();
        // Read after build(), which has also renewed presentsBefore_, so that both counts start
        // from the same moment.
        const int rendersBefore = backend_.renders;
        c.change(*this);
        runFrames(60);
        EXPECT_EQ(presentsSince(), c.presents) << c.name;
        // Skipping only the present is not enough: an unchanged frame may not be rendered either.
        EXPECT_EQ(backend_.renders - rendersBefore, c.presents) << c.name << ": drawn but not shown";
    }
}

TEST_F(DrawWhenChanged, ANodeMovedAndMovedBackNextFrameIsShownTwice) {
    sprite_->setPosition(300, 300);
    // This frame shows the sprite at its new place, so moving it back is a second change. Without
    // a frame in between the two moves would cancel out, as in the table above.
    stepFrame();
    sprite_->setPosition(100, 100);
    runFrames(30);
    EXPECT_EQ(presentsSince(), 2);
}

TEST_F(DrawWhenChanged, ACaptureLeavesTheNextFrameToBeShownAgain) {
    // rasterize() draws outside the normal frames. The scene has not changed, yet one of the
    // following frames must draw and show it again; over the capture and all ten frames exactly
    // one present is expected.
    ASSERT_TRUE(Director::getInstance()->rasterize());
    runFrames(10);
    EXPECT_EQ(presentsSince(), 1) << "the capture drew over what was waiting to be shown";
}

}  // namespace
