#include "support/EngineReset.h"

#include <vector>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace testsupport {
namespace {

// In order of first registration.
std::vector<std::pair<std::string, std::function<void()>>>& registeredResets() {
    static std::vector<std::pair<std::string, std::function<void()>>> resets;
    return resets;
}

}  // namespace

void registerTestReset(const std::string& name, std::function<void()> reset) {
    auto& resets = registeredResets();
    for (auto& entry : resets) {
        if (entry.first == name) {
            entry.second = std::move(reset);
            return;
        }
    }
    resets.emplace_back(name, std::move(reset));
}

void resetEngineForTest() {
    // Joins the image loader first: it hands its results to the director.
    engine::TextureCache::reset();
    engine::Director::reset();
    for (const auto& [name, reset] : registeredResets())
        if (reset) reset();

    // ---- engine modules: each module's reset goes here -------------------------------------
    engine::TextureCache::reset();
    engine::SpriteFrameCache::reset();
    engine::Label::resetFontCache();
    engine::KeyValueStore::destroyInstance();
    engine::AudioEngine::reset();
    engine::Platform::reset();
    engine::FileUtils::reset();
    // ---- end of module resets ---------------------------------------------------------------

    engine::AutoreleasePool::getInstance()->clear();
}

}  // namespace testsupport
