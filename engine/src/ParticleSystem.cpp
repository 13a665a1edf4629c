/*
 * Loads a gravity particle emitter from a property list, simulates it each frame and draws it as
 * textured quads. Parsing fills a ParticleConfig, initWithConfig checks it again and stores it,
 * and update then emits, ages and moves the particles that draw turns into one triangle batch.
 * Particle positions are relative to the node, and nodeToWorld is applied only when drawing.
 * Stopping ends emission but lets living particles finish, and an auto-removed system leaves its
 * parent only after the last one is gone.
 */
#include <algorithm>
#include <cmath>

#include "Drawables.h"
#include "Plist.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "engine/Renderer.h"

namespace engine {

namespace {

// A hostile file must not make the emitter allocate without bound.
constexpr int kMaxParticlesLimit = 10000;
// Sizes, speeds and times beyond this are damage, not design; they would only produce garbage geometry.
constexpr double kMaxMagnitude = 1e6;
constexpr float kDegToRad = 0.0174532925f;
// blendFuncSource / blendFuncDestination as the designer tools write them (GL enums).
constexpr int kGlSrcAlpha = 770, kGlOne = 1;

// Carries the embedded texture flag beside the config, so that create can warn about it;
// parseConfig drops it.
struct ParsedParticles {
    ParticleConfig config;
    bool embeddedTexture = false;  // textureImageData present (not decoded)
};

// Works on a local config and writes `out` only at the very end, so a failed parse leaves the
// caller's value as it was.
bool parseParticleText(const std::string& text, ParsedParticles& out, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_node root = plist::loadRootDict(doc, text, error);
    if (!root) return false;
    ParticleConfig c;
    std::string badKey;  // the first key that is missing (when required) or out of range
    // An absent optional key, or one whose value is no number, gives the fallback. A number beyond
    // the limit is recorded in badKey even for an optional key, and parsing goes on until the next
    // badKey check. The limit also keeps the later casts to int within range.
    auto num = [&](const char* key, float fallback, bool required = false) {
        auto v = plist::number(plist::find(root, key));
        if (v && std::fabs(*v) <= kMaxMagnitude) return static_cast<float>(*v);
        if ((v || required) && badKey.empty()) badKey = key;
        return fallback;
    };
    auto color = [&](const char* prefix, Color4F fallback) {
        std::string p = prefix;
        return Color4F(num((p + "Red").c_str(), fallback.r), num((p + "Green").c_str(), fallback.g),
                       num((p + "Blue").c_str(), fallback.b), num((p + "Alpha").c_str(), fallback.a));
    };

    if (num("emitterType", 0) != 0) {
        error = "only gravity emitters (emitterType 0) are supported";
        return false;
    }
    auto reportBadKey = [&] {
        error = "\"" + badKey + "\" is missing, not a number or out of range";
        return false;
    };
    float maxParticles = num("maxParticles", 0, true);
    c.lifespan = num("particleLifespan", 0, true);
    // Checked before the range tests below, because a missing required key reads as 0 and would
    // otherwise be reported as a bad range.
    if (!badKey.empty()) return reportBadKey();
    if (!(maxParticles >= 1 && maxParticles <= kMaxParticlesLimit)) {
        error = format("maxParticles %g is outside 1..%d", maxParticles, kMaxParticlesLimit);
        return false;
    }
    if (!(c.lifespan > 0)) {
        error = "particleLifespan must be positive";
        return false;
    }
    // The fraction is cut off: 12.7 becomes 12. The test above guarantees at least 1.
    c.maxParticles = static_cast<int>(maxParticles);
    c.duration = num("duration", -1);
    // Every negative duration is folded into −1, which update treats as emitting without end.
    if (c.duration < 0) c.duration = -1;
    c.lifespanVariance = num("particleLifespanVariance", 0);
    c.speed = num("speed", 0);
    c.speedVariance = num("speedVariance", 0);
    c.angle = num("angle", 0);
    c.angleVariance = num("angleVariance", 0);
    c.gravity = Vec2(num("gravityx", 0), num("gravityy", 0));
    c.sourcePositionVariance = Vec2(num("sourcePositionVariancex", 0), num("sourcePositionVariancey", 0));
    c.startSize = num("startParticleSize", 0);
    c.startSizeVariance = num("startParticleSizeVariance", 0);
    // −1 is a marker that emitParticle compares exactly; it makes a particle keep its start size.
    c.finishSize = num("finishParticleSize", -1);
    c.finishSizeVariance = num("finishParticleSizeVariance", 0);
    c.startColor = color("startColor", Color4F(1, 1, 1, 1));
    c.startColorVariance = color("startColorVariance", Color4F(0, 0, 0, 0));
    c.finishColor = color("finishColor", Color4F(1, 1, 1, 0));
    c.finishColorVariance = color("finishColorVariance", Color4F(0, 0, 0, 0));
    c.rotationStart = num("rotationStart", 0);
    c.rotationStartVariance = num("rotationStartVariance", 0);
    c.rotationEnd = num("rotationEnd", 0);
    c.rotationEndVariance = num("rotationEndVariance", 0);
    c.radialAcceleration = num("radialAcceleration", 0);
    c.radialAccelVariance = num("radialAccelVariance", 0);
    c.tangentialAcceleration = num("tangentialAcceleration", 0);
    c.tangentialAccelVariance = num("tangentialAccelVariance", 0);
    int src = static_cast<int>(num("blendFuncSource", kGlSrcAlpha));
    int dst = static_cast<int>(num("blendFuncDestination", 771));
    // Only the exact pair 770 and 1 is additive. Every other pair, including the defaults 770 and
    // 771, becomes plain alpha blending.
    c.blend = (src == kGlSrcAlpha && dst == kGlOne) ? BlendMode::Additive : BlendMode::Alpha;
    // This rate replaces particles about as fast as they expire: 100 particles living 2 seconds
    // need 50 per second.
    c.emissionRate = static_cast<float>(c.maxParticles) / c.lifespan;
    // Second check, for the optional keys read since the first one.
    if (!badKey.empty()) return reportBadKey();
    if (auto t = plist::text(plist::find(root, "textureFileName"))) c.textureFile = *t;
    auto data = plist::text(plist::find(root, "textureImageData"));
    out.embeddedTexture = data && !data->empty();
    out.config = c;
    return true;
}

// std::clamp would pass NaN through, so it is tested first. Infinity also becomes 0, not 1.
Color4F clampColor(Color4F c) {
    auto f = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

// Scales a variance: a speed of 100 with variance 20 ends up between 80 and 120.
float spread() { return Random::randomReal(-1, 1); }

// Rounds to the nearest step, so 0.5 gives 127.5 and then 128.
uint8_t to8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto text = FileUtils::getInstance()->readText(plistFile);
    if (!text) return nullptr;  // the file reader has logged the name
    ParsedParticles parsed;
    std::string error;
    if (!parseParticleText(*text, parsed, error)) {
        logError("particles", "particle file '" + plistFile + "' is broken: " + error);
        return nullptr;
    }
    Texture2D* texture = nullptr;
    TextureArea area;
    const std::string& file = parsed.config.textureFile;
    if (!file.empty()) {
        // The texture name is relative to the particle file. "fx/fire.plist" with "spark.png"
        // gives "fx/spark.png", as the folder keeps its slash; a name starting with a slash is
        // used as it stands.
        size_t slash = plistFile.find_last_of('/');
        std::string folder = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
        // An unloadable texture is logged by the cache; the particles then draw as plain squares.
        texture = loadEffectTexture(file[0] == '/' ? file : folder + file, area);
    } else if (parsed.embeddedTexture) {
        logWarning("particles", "particle file '" + plistFile + "': embedded texture data is not supported; "
                                "drawing plain squares");
    }
    ParticleSystem* system = createWithConfig(parsed.config, texture);
    // createWithConfig takes no texture area, so the area is handed over afterwards, before the
    // first draw.
    if (system) system->area_ = area;
    return system;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    auto* system = new ParticleSystem();
    // Only a system that initialised is handed to the autorelease pool. A failed one has no other
    // owner yet and is deleted directly.
    if (system->initWithConfig(config, texture)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

// Reports failure by its result alone: the error text is dropped and `out` stays untouched.
bool ParticleSystem::parseConfig(const std::string& text, ParticleConfig& out) {
    ParsedParticles parsed;
    std::string error;
    if (!parseParticleText(text, parsed, error)) return false;
    out = parsed.config;
    return true;
}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::initWithConfig(const ParticleConfig& config, Texture2D* texture) {
    // Repeats the parser's limits because a config may come straight from code. The negated
    // comparison also refuses a NaN lifespan.
    if (config.maxParticles < 1 || config.maxParticles > kMaxParticlesLimit || !(config.lifespan > 0)) {
        logError("particles", format("unusable emitter: %d particles, lifespan %g", config.maxParticles,
                                     config.lifespan));
        return false;
    }
    if (!Node::init()) return false;
    config_ = config;
    // update divides by this rate, so zero, negative and NaN values are replaced by the one that
    // keeps the system full.
    if (!(config_.emissionRate > 0)) config_.emissionRate = static_cast<float>(config_.maxParticles) / config_.lifespan;
    texture_ = texture;
    // update emits only below maxParticles, so the vector does not need to reallocate while
    // running.
    particles_.reserve(static_cast<size_t>(config_.maxParticles));
    return true;
}

// Ends emission only. update keeps moving the living particles until they expire, and elapsed time
// is kept until resetSystem.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

// Starts over from an empty system, with the full duration ahead again.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // A node can enter a scene more than once, so an update that is already scheduled is left
    // alone.
    if (!updateScheduled_) scheduleUpdate();
}

// Fixes all random choices of one particle at birth. update then only applies constant rates and
// accelerations, without drawing random numbers.
void ParticleSystem::emitParticle() {
    const ParticleConfig& c = config_;
    Particle p;
    p.timeToLive = c.lifespan + c.lifespanVariance * spread();
    // A large variance can push the lifetime to zero or below. No particle is added then, but
    // update still takes the interval off its counter, so its loop ends. Passing this test also
    // makes the divisions by life valid.
    if (!(p.timeToLive > 0)) return;
    p.pos = Vec2(c.sourcePositionVariance.x * spread(), c.sourcePositionVariance.y * spread());
    p.start = Vec2();

    Color4F start = clampColor({c.startColor.r + c.startColorVariance.r * spread(),
                                c.startColor.g + c.startColorVariance.g * spread(),
                                c.startColor.b + c.startColorVariance.b * spread(),
                                c.startColor.a + c.startColorVariance.a * spread()});
    Color4F end = clampColor({c.finishColor.r + c.finishColorVariance.r * spread(),
                              c.finishColor.g + c.finishColorVariance.g * spread(),
                              c.finishColor.b + c.finishColorVariance.b * spread(),
                              c.finishColor.a + c.finishColorVariance.a * spread()});
    const float life = p.timeToLive;
    p.color = start;
    // Change per second: alpha going from 1 to 0 over 2 seconds gives −0.5. Both ends are clamped
    // first, so the rate is based on colours that can be shown.
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};

    float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * spread());
    // A finish size of −1 means "keep the start size".
    float endSize = c.finishSize == -1 ? startSize : std::max(0.0f, c.finishSize + c.finishSizeVariance * spread());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) / life;

    float startRotation = c.rotationStart + c.rotationStartVariance * spread();
    float endRotation = c.rotationEnd + c.rotationEndVariance * spread();
    p.rotation = startRotation;
    p.deltaRotation = (endRotation - startRotation) / life;

    // An angle of 0 points along +x and 90 gives the direction (0, 1). A negative speed reverses
    // it.
    float angle = (c.angle + c.angleVariance * spread()) * kDegToRad;
    float speed = c.speed + c.speedVariance * spread();
    p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.radialAccel = c.radialAcceleration + c.radialAccelVariance * spread();
    p.tangentialAccel = c.tangentialAcceleration + c.tangentialAccelVariance * spread();
    particles_.push_back(p);
}

// Emits first and then ages everything, so a new particle already lives through this frame's dt.
void ParticleSystem::update(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    const size_t max = static_cast<size_t>(config_.maxParticles);
    if (active_) {
        const float interval = 1.0f / config_.emissionRate;
        // Time is saved up only while there is room. Otherwise a full system would hoard it and
        // release a burst as soon as places came free.
        if (particles_.size() < max) emitCounter_ += dt;
        // At 50 per second the interval is 0.02, so a dt of 0.05 emits two particles and carries
        // 0.01 over to the next frame.
        while (particles_.size() < max && emitCounter_ > interval) {
            emitParticle();
            emitCounter_ -= interval;
        }
        elapsed_ += dt;
        // Tested after emitting, so a duration of 0 still gets one round of emission.
        if (config_.duration >= 0 && elapsed_ >= config_.duration) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the rest. The index stays put
            // because the moved particle has not been handled yet. Drawing order can change
            // through this.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        float len = p.pos.length();
        // A particle exactly at the origin has no outward direction; dividing by its zero length
        // would give NaN and spoil its position for good.
        Vec2 radial = len > 0 ? p.pos / len : Vec2();
        // The radial direction turned by a quarter: (1, 0) becomes (0, 1).
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
        // Velocity changes before position, so this frame's acceleration already affects the move.
        // Swapping the two lines would alter the paths.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
        p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt, p.color.b + p.deltaColor.b * dt,
                   p.color.a + p.deltaColor.a * dt};
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // An active emitter may be empty for a moment between particles, so being empty is not enough;
    // it must also have stopped.
    if (autoRemove_ && !active_ && particles_.empty() && parent_) {
        // Stays alive until the frame ends: we are inside our own update.
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (particles_.empty()) return;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    vertices.reserve(particles_.size() * 4);
    indices.reserve(particles_.size() * 6);
    const Color4B node(displayedColor_, displayedOpacity_);
    for (const Particle& p : particles_) {
        // Skipped particles add no vertices, which is why the index base comes from the vertex
        // count and not from the particle's position in the list.
        if (p.size <= 0) continue;
        const float half = p.size * 0.5f;
        // Clockwise rotation, as for nodes.
        const float a = -p.rotation * kDegToRad, cs = std::cos(a), sn = std::sin(a);
        Color4F c = clampColor(p.color);
        const Color4B color = multiply(Color4B(to8(c.r), to8(c.g), to8(c.b), to8(c.a)), node);
        const Vec2 offsets[4] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
        // Listed in the same corner order as offsets: corners with negative y take v1, those with
        // positive y take v0.
        const float us[4] = {area_.u0, area_.u1, area_.u0, area_.u1}, vs[4] = {area_.v1, area_.v1, area_.v0, area_.v0};
        const int base = static_cast<int>(vertices.size());
        for (int k = 0; k < 4; ++k) {
            Vec2 o = offsets[k];
            // Turns the corner about the particle's own centre, then moves it to its place in the
            // node.
            Vec2 local(p.pos.x + o.x * cs - o.y * sn, p.pos.y + o.x * sn + o.y * cs);
            vertices.push_back({nodeToWorld.apply(local), color, us[k], vs[k]});
        }
        // Two triangles sharing the edge between corners 1 and 2, both wound the same way.
        for (int k : {0, 1, 2, 1, 3, 2}) indices.push_back(base + k);
    }
    // The particles may all have shrunk to size 0, which leaves nothing to submit.
    if (!indices.empty())
        renderer.drawList().addTriangles(texture_.get(), config_.blend, vertices.data(), vertices.size(),
                                         indices.data(), indices.size());
}

}  // namespace engine
