#pragma once
// A particle emitter from a plist in the common particle-designer form (gravity mode), and a
// motion streak: a textured ribbon that follows its node and fades behind it.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Texture.h"

namespace engine {

/// Where a drawable's image lies in its texture (0..1; v down): all of it, or its place in the atlas.
struct TextureArea {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct ParticleConfig {
    int maxParticles = 0;
    float duration = -1;  // −1: emits forever
    float lifespan = 1, lifespanVariance = 0;
    float speed = 0, speedVariance = 0;
    float angle = 0, angleVariance = 0;
    Vec2 gravity;
    Vec2 sourcePositionVariance;
    float startSize = 0, startSizeVariance = 0;
    float finishSize = -1, finishSizeVariance = 0;
    Color4F startColor, startColorVariance{0, 0, 0, 0};
    Color4F finishColor, finishColorVariance{0, 0, 0, 0};
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    float radialAcceleration = 0, radialAccelVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelVariance = 0;
    float emissionRate = 0;  // derived: maxParticles / lifespan
    BlendMode blend = BlendMode::Alpha;
    std::string textureFile;  // relative to the plist's folder
};

class ParticleSystem : public Node {
public:
    /// Null (one log line naming the file) when the file cannot be read or parsed.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config, Texture2D* texture);
    /// Parses the plist text; false on a broken or incomplete description.
    static bool parseConfig(const std::string& text, ParticleConfig& out);
    ~ParticleSystem() override;

    void setStartColor(const Color4F& c) { config_.startColor = c; }
    void setEndColor(const Color4F& c) { config_.finishColor = c; }
    const Color4F& getStartColor() const { return config_.startColor; }
    const Color4F& getEndColor() const { return config_.finishColor; }
    const ParticleConfig& getConfig() const { return config_; }
    /// Emitting (its duration has not run out).
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    void stopSystem();
    void resetSystem();
    /// When set, the emitter removes itself once it has stopped and its last particle is gone.
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ParticleSystem() = default;
    bool initWithConfig(const ParticleConfig& config, Texture2D* texture);
    void emitParticle();

    struct Particle {
        Vec2 pos, start, dir;
        float radialAccel = 0, tangentialAccel = 0;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };
    ParticleConfig config_;
    RefPtr<Texture2D> texture_;
    TextureArea area_;
    std::vector<Particle> particles_;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
};

class MotionStreak : public Node {
public:
    /// Fade time (s), minimum segment length, stroke width (design units), colour, texture file.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& textureFile);
    void setFastMode(bool fast) { fastMode_ = fast; }
    bool isFastMode() const { return fastMode_; }
    /// Points still visible (a finished streak has none once it has faded).
    size_t getPointCount() const { return points_.size(); }

    void onEnter() override;
    void update(float dt) override;
    /// The ribbon lives in the parent's space, so the node's own transform is not applied to it.
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    MotionStreak() = default;
    using Node::init;
    bool init(float fade, float minSeg, float stroke, const Color3B& color, const std::string& textureFile);
    void drawRibbon(Renderer& renderer, const AffineTransform& parentToWorld) const;
    struct Point {
        Vec2 pos;
        float age = 0;
    };
    std::vector<Point> points_;
    RefPtr<Texture2D> texture_;
    TextureArea area_;
    float fade_ = 1, minSeg_ = 1, stroke_ = 1;
    bool fastMode_ = false;
    Vec2 lastRecorded_;
    bool hasRecorded_ = false;
};

}  // namespace engine
