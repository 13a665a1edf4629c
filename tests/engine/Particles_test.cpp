// Particle emitters from particle-designer plists, and the motion streak.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Particles.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {

// The entries go in as they are, unescaped and unchecked, so that tests can build broken
// dictionaries too.
std::string plistOf(const std::string& entries) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}
// The value is text rather than a number so that cases can pass things like "soon" or "inf".
std::string real(const std::string& key, const std::string& value) {
    return "<key>" + key + "</key><real>" + value + "</real>";
}
// These two keys are the least the parser accepts, and leaving out either one makes it refuse the
// description.
const std::string kMinimal = real("maxParticles", "10") + real("particleLifespan", "1");

// Emission is left to follow from the other values: 100 particles living 1 s come out at 100 a
// second. A finishSize of -1 keeps the particle at its start size, which the 20 unit width
// measured in ParticlesLiveInTheEmittersSpace relies on.
ParticleConfig steadyConfig(int maxParticles, float lifespan, float duration) {
    ParticleConfig c;
    c.maxParticles = maxParticles;
    c.lifespan = lifespan;
    c.duration = duration;
    c.startSize = 40;
    c.finishSize = -1;
    return c;
}

// This is a reference into the renderer's own list, not a copy, so tests ask for it again after
// running more frames. It holds whatever the scene drew, so an expected count of four means one
// particle quad and nothing else.
const std::vector<Vertex>& drawnVertices() { return Director::getInstance()->getRenderer()->drawList().vertices(); }

}  // namespace

TEST(ParticleConfigParse, ReadsTheShatterDescription) {
    // If the asset can't be opened the text is empty, which the parser refuses, so the test stops
    // at the ASSERT below.
    std::ifstream in(std::string(TALLOWBRINE_ASSETS_DIR) + "/particleFiles/particle_shatter.plist");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ParticleConfig c;
    ASSERT_TRUE(ParticleSystem::parseConfig(text, c));
    EXPECT_EQ(c.maxParticles, 40);
    EXPECT_FLOAT_EQ(c.duration, 0.12f);
    EXPECT_FLOAT_EQ(c.lifespan, 0.55f);
    EXPECT_FLOAT_EQ(c.lifespanVariance, 0.2f);
    EXPECT_FLOAT_EQ(c.speed, 420);
    EXPECT_FLOAT_EQ(c.angleVariance, 180);
    EXPECT_EQ(c.gravity, Vec2(0, -600));
    EXPECT_EQ(c.sourcePositionVariance, Vec2(20, 60));
    EXPECT_FLOAT_EQ(c.startSize, 28);
    EXPECT_FLOAT_EQ(c.finishSize, 6);
    EXPECT_EQ(c.startColor, Color4F(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(c.finishColor.a, 0);
    EXPECT_EQ(c.blend, BlendMode::Additive);
    EXPECT_EQ(c.textureFile, "stick.png");
    // The rate is derived as maximum over lifespan, about 72.7 a second. In its 0.12 s this
    // emitter therefore releases around nine particles, far fewer than its maximum of 40.
    EXPECT_FLOAT_EQ(c.emissionRate, 40 / 0.55f);
}

TEST(ParticleConfigParse, RejectsBrokenOrIncompleteDescriptions) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    };
    // Apart from the first, which must pass, each case breaks one thing: the XML itself, a
    // required key, a range, or the emitter type. In the last one a key is followed by another
    // key, so maxParticles has no value to pair with.
    const Case cases[] = {
        {"minimal", plistOf(kMinimal), true},
        {"not XML", "<plist><dict><key>maxParticles", false},
        {"empty", "", false},
        {"no maxParticles", plistOf(real("particleLifespan", "1")), false},
        {"no lifespan", plistOf(real("maxParticles", "10")), false},
        {"zero particles", plistOf(real("maxParticles", "0") + real("particleLifespan", "1")), false},
        {"a billion particles", plistOf(real("maxParticles", "1e9") + real("particleLifespan", "1")), false},
        {"zero lifespan", plistOf(real("maxParticles", "10") + real("particleLifespan", "0")), false},
        {"lifespan not a number", plistOf(real("maxParticles", "10") + real("particleLifespan", "soon")), false},
        {"lifespan infinite", plistOf(real("maxParticles", "10") + real("particleLifespan", "inf")), false},
        {"radius emitter", plistOf(kMinimal + "<key>emitterType</key><integer>1</integer>"), false},
        {"absurd speed", plistOf(kMinimal + real("speed", "1e30")), false},
        {"absurd size", plistOf(kMinimal + real("startParticleSize", "-1e12")), false},
        {"value missing after its key", plistOf("<key>maxParticles</key>" + real("particleLifespan", "1")), false},
    };
    for (const Case& c : cases) {
        // A fresh config for each case keeps values parsed in one from reaching the next.
        ParticleConfig config;
        EXPECT_EQ(ParticleSystem::parseConfig(c.text, config), c.ok) << c.what;
    }
    ParticleConfig minimal;
    ASSERT_TRUE(ParticleSystem::parseConfig(plistOf(kMinimal), minimal));
    // With no duration given the emitter gets -1, which means it never stops by itself. The rate
    // is again derived, 10 particles over 1 s.
    EXPECT_EQ(minimal.duration, -1);
    EXPECT_EQ(minimal.blend, BlendMode::Alpha);
    EXPECT_FLOAT_EQ(minimal.emissionRate, 10);
}

class ParticlesTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene_ = Scene::create();
        runScene(scene_);
    }
    // Counts the log lines that contain the text. The lines are held in a local so that both
    // iterators come from the same container.
    size_t linesNaming(const std::string& s) const {
        auto lines = logLines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(s) != std::string::npos; }));
    }
    Scene* scene_ = nullptr;
};

TEST_F(ParticlesTest, UnreadableFilesGiveNoEmitterAndOneLine) {
    // The name is appended directly, so dataDir() has to end with a separator.
    const std::string broken = dataDir() + "broken.plist";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before create reads it.
    std::ofstream(broken) << plistOf(real("maxParticles", "0"));
    for (const std::string& file : {std::string("particleFiles/nothing_here.plist"), broken}) {
        headless().clearLogLines();
        EXPECT_EQ(ParticleSystem::create(file), nullptr) << file;
        EXPECT_EQ(logLines().size(), 1u) << file;
        // Only the name after the last slash is looked for. A path without a slash would be used
        // whole, since npos + 1 wraps to 0.
        EXPECT_EQ(linesNaming(file.substr(file.find_last_of('/') + 1)), 1u) << file;
    }
}

TEST_F(ParticlesTest, StopsEmittingAfterItsDurationAndOptionallyLeaves) {
    for (bool autoRemove : {false, true}) {
        // Clears out the emitter of the previous round, which stays in the scene when autoRemove
        // is false, so the child count below starts from zero.
        scene_->removeAllChildren();
        // 100 a second for half a second; each lives a second.
        ParticleSystem* emitter = ParticleSystem::createWithConfig(steadyConfig(100, 1, 0.5f), nullptr);
        ASSERT_TRUE(emitter);
        emitter->setAutoRemoveOnFinish(autoRemove);
        scene_->addChild(emitter);
        runSeconds(0.25);
        EXPECT_TRUE(emitter->isActive());
        EXPECT_NEAR(double(emitter->getParticleCount()), 25, 2);
        // At 0.55 s emission has ended with about 50 particles out, half of the maximum. None has
        // reached its one-second age yet, so the count equals the number emitted, and still does
        // at 0.75 s.
        runSeconds(0.3);
        EXPECT_FALSE(emitter->isActive());
        const size_t emitted = emitter->getParticleCount();
        EXPECT_NEAR(double(emitted), 50, 2);
        runSeconds(0.2);
        EXPECT_EQ(emitter->getParticleCount(), emitted) << "nothing new after the duration";
        // The last particle is born near 0.5 s and gone by about 1.5 s, well before the 1.75 s
        // reached here.
        runSeconds(1.0);
        EXPECT_EQ(scene_->getChildrenCount(), autoRemove ? 0u : 1u);
        // The emitter is read only if it was to stay, because after an automatic removal the
        // pointer may dangle.
        if (!autoRemove) {
            EXPECT_EQ(emitter->getParticleCount(), 0u);
        }
    }
}

TEST_F(ParticlesTest, EmitsForeverWithoutADurationButNeverAboveItsMaximum) {
    ParticleSystem* emitter = ParticleSystem::createWithConfig(steadyConfig(30, 2, -1), nullptr);
    scene_->addChild(emitter);
    // Thirty particles over a 2 s lifespan is 15 a second, so after 5 s births and deaths balance
    // close to the maximum. The lower bound leaves room for a slot or two waiting to be refilled.
    runSeconds(5);
    EXPECT_TRUE(emitter->isActive());
    EXPECT_LE(emitter->getParticleCount(), 30u);
    EXPECT_GE(emitter->getParticleCount(), 28u);
    // Stopping ends emission only. Particles already out live on, so the wait is slightly longer
    // than the 2 s lifespan.
    emitter->stopSystem();
    runSeconds(2.1);
    EXPECT_EQ(emitter->getParticleCount(), 0u);
    emitter->resetSystem();
    runSeconds(0.5);
    EXPECT_GT(emitter->getParticleCount(), 0u);
}

TEST_F(ParticlesTest, ParticlesLiveInTheEmittersSpace) {
    ParticleConfig c = steadyConfig(1, 5, -1);
    c.emissionRate = 1000;  // the one particle comes out in the first frame
    ParticleSystem* emitter = ParticleSystem::createWithConfig(c, nullptr);
    emitter->setPosition(400, 640);
    emitter->setScale(0.5f);
    scene_->addChild(emitter);
    runFrames(3);
    ASSERT_EQ(emitter->getParticleCount(), 1u);
    const auto& v = drawnVertices();
    ASSERT_EQ(v.size(), 4u);
    // Taking the bounding box avoids depending on the order of the quad's corners.
    float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
    for (const Vertex& vx : v) {
        minX = std::min(minX, vx.position.x), maxX = std::max(maxX, vx.position.x);
        minY = std::min(minY, vx.position.y), maxY = std::max(maxY, vx.position.y);
    }
    EXPECT_NEAR((minX + maxX) / 2, 400, 1e-3);
    EXPECT_NEAR((minY + maxY) / 2, 640, 1e-3);
    EXPECT_NEAR(maxX - minX, 20, 1e-3);  // 40 units, at the emitter's half scale
}

TEST_F(ParticlesTest, GravityPullsAndColoursFollowTheGivenStartAndEnd) {
    ParticleConfig c = steadyConfig(1, 1, -1);
    c.gravity = Vec2(0, -400);
    c.emissionRate = 1000;
    ParticleSystem* emitter = ParticleSystem::createWithConfig(c, nullptr);
    // The colours are set before the first frame because the only particle is born in that frame
    // and should carry them from the start.
    emitter->setStartColor(Color4F(1, 0, 0, 1));
    emitter->setEndColor(Color4F(1, 0, 0, 0));
    emitter->setPosition(400, 640);
    scene_->addChild(emitter);
    // After two frames at most 1/30 of the one-second life is gone, which leaves an alpha of about
    // 246, just above the limit of 240 below.
    runFrames(2);
    ASSERT_EQ(drawnVertices().size(), 4u);
    const Color4B early = drawnVertices()[0].color;
    EXPECT_EQ(early.r, 255);
    EXPECT_EQ(early.g, 0);
    EXPECT_GT(early.a, 240);
    // The particle is now a little over half a second old. Alpha has fallen to between roughly 119
    // and 128, which the tolerance of 12 covers.
    runSeconds(0.5);
    ASSERT_EQ(drawnVertices().size(), 4u);
    float y = 0;
    for (const Vertex& v : drawnVertices()) y += v.position.y / 4;
    EXPECT_LT(y, 640 - 40);  // ½·400·0.5² = 50, give or take the integration step
    EXPECT_NEAR(drawnVertices()[0].color.a, 128, 12);
}

TEST_F(ParticlesTest, TheShatterBurstEndsAndStaysUntilRemoved) {
    ParticleSystem* emitter = ParticleSystem::create("particleFiles/particle_shatter.plist");
    ASSERT_TRUE(emitter);
    emitter->setScale(0.5f);
    scene_->addChild(emitter);
    // Emission ends at 0.12 s. The shortest life is 0.55 - 0.2 = 0.35 s, so particles must still
    // be visible at 0.2 s.
    runSeconds(0.2);
    EXPECT_FALSE(emitter->isActive());
    EXPECT_GT(emitter->getParticleCount(), 0u);
    // The longest-lived particle is gone by about 0.12 + 0.75 = 0.87 s. The emitter itself remains
    // a child, as automatic removal was not asked for.
    runSeconds(1.0);
    EXPECT_EQ(emitter->getParticleCount(), 0u);
    EXPECT_EQ(emitter->getParent(), scene_);
}

// --- motion streak -------------------------------------------------------------------------

class MotionStreakTest : public ParticlesTest {
protected:
    // The streak fades over 0.2 s and is 10 units wide. It is placed before being added so that
    // its first recorded point is (100, 100) and not the origin.
    MotionStreak* addStreak(Node* parent, float minSeg = 1) {
        MotionStreak* streak = MotionStreak::create(0.2f, minSeg, 10, {228, 133, 5}, "particleFiles/stick.png");
        streak->setPosition(100, 100);
        parent->addChild(streak);
        return streak;
    }
};

TEST_F(MotionStreakTest, PointsFadeOutOnceTheNodeStops) {
    MotionStreak* streak = addStreak(scene_);
    // Steps of 10 are well over the minimum of 1, so each frame can record a point. Ten frames are
    // shorter than the twelve of the fade, so none has expired when the loop ends.
    for (int i = 0; i < 10; ++i) {
        streak->setPosition(100 + 10.0f * float(i), 100);
        stepFrame();
    }
    EXPECT_GE(streak->getPointCount(), 9u);
    EXPECT_LE(streak->getPointCount(), 12u);  // 0.2 s at 60 frames a second
    runSeconds(0.1);
    EXPECT_GT(streak->getPointCount(), 0u);
    // This makes 0.25 s at rest, past the 0.2 s fade of even the newest point.
    runSeconds(0.15);
    EXPECT_EQ(streak->getPointCount(), 0u);
    runSeconds(1);
    EXPECT_EQ(streak->getPointCount(), 0u) << "a streak at rest records nothing new";
}

TEST_F(MotionStreakTest, ShortStepsAreNotRecorded) {
    MotionStreak* streak = addStreak(scene_, 5);
    // This frame records the starting point at x = 100, from which the first distance is measured.
    stepFrame();
    for (int i = 1; i <= 8; ++i) {
        streak->setPosition(100 + 2.0f * float(i), 100);
        stepFrame();
    }
    // 16 units in steps of 2 with a minimum of 5: a point every third frame.
    EXPECT_EQ(streak->getPointCount(), 3u);
}

TEST_F(MotionStreakTest, RibbonIsDrawnInTheParentsSpaceAndFadesTowardsItsTail) {
    Node* parent = Node::create();
    parent->setPosition(200, 0);
    scene_->addChild(parent);
    MotionStreak* streak = addStreak(parent);
    for (int i = 0; i <= 10; ++i) {
        streak->setPosition(100 + 10.0f * float(i), 100);
        stepFrame();
    }
    const auto& v = drawnVertices();
    ASSERT_GE(v.size(), 4u);
    float minX = 1e9f, maxX = -1e9f;
    for (const Vertex& vx : v) {
        minX = std::min(minX, vx.position.x), maxX = std::max(maxX, vx.position.x);
        EXPECT_NEAR(vx.position.y, 100, 5.01f);  // half the stroke either side
        // Alpha is left out of the comparison because it varies along the ribbon.
        EXPECT_EQ(Color3B(vx.color.r, vx.color.g, vx.color.b), Color3B(228, 133, 5));
    }
    // The points are parent-space positions 100..200, shifted only by the parent.
    EXPECT_GE(minX, 300);
    EXPECT_LE(maxX, 400.01f);
    // Vertices run from the tail to the head. The head is almost new, while the tail is some ten
    // frames into a twelve-frame fade, which leaves about 255 / 6 = 42. The texture coordinate u
    // grows in the same direction.
    EXPECT_GT(v.back().color.a, 200);
    EXPECT_LT(v.front().color.a, 80);
    EXPECT_LT(v.front().u, v.back().u);
}
