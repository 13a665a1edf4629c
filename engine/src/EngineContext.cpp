#include "engine/EngineContext.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Window.h"

namespace engine {

EngineContext::EngineContext() = default;

EngineContext::~EngineContext() { tearDown(); }

void EngineContext::setWindow(std::unique_ptr<Window> window) { window_ = std::move(window); }

void EngineContext::addTeardownStep(const std::string& name, std::function<void()> step) {
    for (auto& entry : steps_) {
        if (entry.first == name) {
            entry.second = std::move(step);
            return;
        }
    }
    steps_.emplace_back(name, std::move(step));
}

void EngineContext::tearDown() {
    // The loader thread hands its results to the director, so it stops before the director.
    TextureCache::reset();
    // The backend detaches itself from the director; textures freed later need none.
    window_.reset();
    Director::reset();
    // Each step is for one session; what it points at may be gone by a second tear-down.
    const auto steps = std::move(steps_);
    steps_.clear();
    for (const auto& [name, step] : steps)
        if (step) step();

    // A scene's exit may have started another load. A new module with a singleton adds its
    // reset here.
    TextureCache::reset();
    SpriteFrameCache::reset();
    Label::resetFontCache();
    KeyValueStore::destroyInstance();
    AudioEngine::reset();
    Platform::reset();
    FileUtils::reset();
    AutoreleasePool::getInstance()->clear();
}

}  // namespace engine
