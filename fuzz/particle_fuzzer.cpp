// Particle descriptions arrive as asset files. A description that parses must give an emitter
// that stays within its particle budget and draws finite geometry for a few seconds of play.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"

namespace {

bool finite(float v) { return std::isfinite(v); }

void checkConfig(const engine::ParticleConfig& c) {
    fuzz::require(c.maxParticles >= 1 && c.maxParticles <= 10000, "the particle budget is bounded");
    fuzz::require(finite(c.lifespan) && c.lifespan > 0, "particles live a positive, finite time");
    fuzz::require(finite(c.emissionRate) && c.emissionRate > 0, "the emission rate is positive and finite");
    for (float v : {c.duration, c.speed, c.speedVariance, c.angle, c.gravity.x, c.gravity.y, c.startSize,
                    c.finishSize, c.rotationStart, c.rotationEnd, c.radialAcceleration, c.tangentialAcceleration})
        fuzz::require(finite(v), "every figure is finite");
}

// Two seconds of frames, drawing every tenth, as the board's shatter effect would run.
void runEmitter(const engine::ParticleConfig& config) {
    engine::ParticleSystem* system = engine::ParticleSystem::createWithConfig(config, nullptr);
    fuzz::require(system != nullptr, "a parsed description makes an emitter");
    engine::Renderer renderer;
    for (int frame = 0; frame < 120; ++frame) {
        system->update(1.0f / 60);
        fuzz::require(system->getParticleCount() <= static_cast<size_t>(config.maxParticles),
                      "never more particles than the budget");
        if (frame % 10 != 9) continue;
        renderer.beginFrame();
        system->draw(renderer, engine::AffineTransform::identity());
        for (const engine::Vertex& v : renderer.drawList().vertices())
            fuzz::require(finite(v.position.x) && finite(v.position.y), "drawn corners are finite");
    }
    engine::AutoreleasePool::getInstance()->clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Random::seed(1);
    engine::ParticleConfig config;
    if (!engine::ParticleSystem::parseConfig(std::string(reinterpret_cast<const char*>(data), size), config))
        return 0;
    checkConfig(config);
    runEmitter(config);
    return 0;
}
