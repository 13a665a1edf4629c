/*
 * Steps the Director by hand and compares nodes with the scale, skew, opacity and parent that
 * AnimManager's wobble and ripple effects should give them at that moment. The jelly tests advance
 * by chosen fractions of a second so that checks fall on step ends, while the ripple tests count
 * frames. The manager is one object shared by the whole run, so each case puts a fresh node under
 * the fixture's scene and no earlier effect can colour its result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BoardFixture.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "game/ui/AnimManager.h"

namespace {

class AnimManagerTest : public BoardFixture {
protected:
    // Jelly steps end between 1/60 s frames; these step times are exact in binary.
    static void advance(float seconds) { engine::Director::getInstance()->mainLoop(seconds); }

    engine::Node* addNode() {
        auto* node = engine::Node::create();
        scene->addChild(node);
        return node;
    }
};

TEST_F(AnimManagerTest, IsOneObjectForTheWholeRun) {
    EXPECT_NE(AnimManager::getInstance(), nullptr);
    EXPECT_EQ(AnimManager::getInstance(), AnimManager::getInstance());
}

TEST_F(AnimManagerTest, JellySquashesFirstAndComesToRestAtTheGivenScale) {
    struct Case {
        int type;
        float scale;
        float firstStep, total;
    };
    // `firstStep` is when the first squash is complete and `total` is when the wobble is over,
    // both in seconds from the start. The third case repeats type 1 at another scale to show that
    // the timing depends on the type and not on the scale.
    const Case cases[] = {{1, 1.0f, 0.0625f, 0.6875f}, {2, 0.9f, 0.125f, 1.0f}, {1, 0.9f, 0.0625f, 0.6875f}};
    constexpr float kLastSliver = 1.0f / 64;
    for (const Case& c : cases) {
        engine::Node* node = addNode();
        node->setScale(2.0f);  // a wobble always ends at rest, wherever it started
        AnimManager::getInstance()->createJellyEffect(node, c.type, c.scale);

        advance(c.firstStep);
        // The squash is relative to the resting scale, not to the 2.0 the node started with: at
        // 0.9 the width is 0.9 * 1.16 = 1.044 and the height 0.9 * 0.77 = 0.693. The skew is the
        // same at either scale.
        EXPECT_FLOAT_EQ(node->getScaleX(), c.scale * 1.16f) << c.type;
        EXPECT_FLOAT_EQ(node->getScaleY(), c.scale * 0.77f) << c.type;
        EXPECT_FLOAT_EQ(node->getSkewX(), 1.9f) << c.type;
        EXPECT_FLOAT_EQ(node->getSkewY(), 0.0f);

        // Stops 1/64 s before the end, when the node must still be moving; the sliver that follows
        // must bring it to rest. For type 1 this step is 0.6875 - 0.0625 - 0.015625 = 0.609375 s.
        advance(c.total - c.firstStep - kLastSliver);
        EXPECT_NE(node->getScaleX(), c.scale) << c.type << ": ended early";
        advance(kLastSliver);
        EXPECT_FLOAT_EQ(node->getScaleX(), c.scale) << c.type;
        EXPECT_FLOAT_EQ(node->getScaleY(), c.scale) << c.type;
        EXPECT_FLOAT_EQ(node->getSkewX(), 0.0f) << c.type;
        // Reaching the resting scale is not enough: the action must also have finished and left
        // the node.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(AnimManagerTest, SlowJellyAtNinetyPercentMatchesItsTable) {
    engine::Node* node = addNode();
    AnimManager::getInstance()->createJellyEffect(node, 2, 0.9f);
    advance(0.125f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.044f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.693f);
    // The second step ends 0.125 + 0.1875 = 0.3125 s in, now narrow and tall: 0.9 * 0.96 = 0.864
    // by 0.9 * 1.07 = 0.963, leaning the other way.
    advance(0.1875f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.864f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.963f);
    EXPECT_FLOAT_EQ(node->getSkewX(), -3.0f);
}

TEST_F(AnimManagerTest, UnknownJellyTypesAndNoNodeChangeNothing) {
    // The values lie just outside the two known types, 1 and 2, plus a negative one.
    for (int type : {0, 3, -1}) {
        engine::Node* node = addNode();
        node->setScale(1.5f);
        AnimManager::getInstance()->createJellyEffect(node, type, 1.0f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << type;
        runFrames(10);
        EXPECT_FLOAT_EQ(node->getScale(), 1.5f) << type;
    }
    // These calls have no result to check; returning without a crash is the test.
    AnimManager::getInstance()->createJellyEffect(nullptr, 1, 1.0f);
    AnimManager::getInstance()->createRippleEffect(nullptr, {0, 0}, {1, 2, 3}, 0);
}

TEST_F(AnimManagerTest, RippleRingsStartHiddenAtThePoint) {
    engine::Node* layer = addNode();
    const engine::Color3B color{97, 187, 211};
    // No frame is run after this call, so the checks see the rings exactly as they were created.
    AnimManager::getInstance()->createRippleEffect(layer, {400, 1200}, color, 0.0f);
    ASSERT_EQ(layer->getChildrenCount(), 3u);
    auto* ellipse = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("ellipse.png");
    for (engine::Node* ring : layer->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(ring);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getSpriteFrame(), ellipse);
        EXPECT_EQ(ring->getPosition(), engine::Vec2(400, 1200));
        EXPECT_EQ(ring->getColor(), color);
        // A zero scale is what hides the ring; its opacity is already full.
        EXPECT_EQ(ring->getScale(), 0.0f);
        EXPECT_EQ(ring->getOpacity(), 255);
        EXPECT_EQ(ring->getLocalZOrder(), 0);
    }
}

TEST_F(AnimManagerTest, RippleRingsGrowInTurnAndLeaveOnceFaded) {
    struct Ring {
        const char* name;
        int growsAt;  // first frame with the ring visibly grown
        int goneAt;   // frame of its last fade, when it leaves the parent
    };
    // Frames after the delay: A grows at once, B after 0.25 s, C after 21/60 s; the last is gone
    // 52/60 s after the delay.
    const Ring rings[] = {{"A", 1, 46}, {"B", 16, 40}, {"C", 22, 52}};
    for (float delay : {0.0f, 0.9f}) {
        engine::Node* layer = addNode();
        AnimManager::getInstance()->createRippleEffect(layer, {0, 0}, {1, 2, 3}, delay);
        // These references keep the rings alive after they leave the layer, so their parent and
        // opacity can still be read. Child order ties each one to its row in `rings`.
        std::vector<engine::RefPtr<engine::Node>> kept(layer->getChildren().begin(), layer->getChildren().end());
        ASSERT_EQ(kept.size(), 3u);
        const int shift = engine::HeadlessLoop::framesFor(delay);

        // Runs one frame past the last departure, at 52, so that C too is checked again after it
        // has gone.
        for (int frame = 1; frame <= shift + 53; ++frame) {
            runFrames(1);
            for (size_t i = 0; i < 3; ++i) {
                const Ring& r = rings[i];
                engine::Node* ring = kept[i].get();
                // Counts frames from the end of the delay. It is zero or negative while the delay
                // runs, which puts that whole stretch under the not-yet-grown check.
                const int local = frame - shift;
                if (local < r.growsAt) {
                    EXPECT_LT(ring->getScale(), 0.01f) << r.name << " at " << frame;
                } else if (local == r.growsAt) {
                    EXPECT_GT(ring->getScale(), 0.01f) << r.name << " at " << frame;
                }
                if (local < r.goneAt) {
                    EXPECT_EQ(ring->getParent(), layer) << r.name << " at " << frame;
                }
                // One frame before it leaves, a ring must already be mostly faded, so that it does
                // not vanish abruptly.
                if (local == r.goneAt - 1) {
                    EXPECT_LT(ring->getOpacity(), 70) << r.name << " fading";
                }
                if (local >= r.goneAt) {
                    EXPECT_EQ(ring->getParent(), nullptr) << r.name << " at " << frame;
                    EXPECT_EQ(ring->getOpacity(), 0) << r.name;
                }
            }
        }
        EXPECT_EQ(layer->getChildrenCount(), 0u);
    }
}

}  // namespace
