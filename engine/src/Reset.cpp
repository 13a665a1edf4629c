/*
 * Tears down the engine's shared singletons in a fixed order, running the caller's hook between
 * the director's reset and the rest.
 */
#include "engine/Reset.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace engine {

void resetEngine(const std::function<void()>& beforeModules) {
    TextureCache::reset();
    Director::reset();
    if (beforeModules) beforeModules();

    // A new module with a singleton adds its reset here.
    TextureCache::reset();
    SpriteFrameCache::reset();
    Label::resetFontCache();
    KeyValueStore::destroyInstance();
    AudioEngine::reset();
    Platform::reset();
    FileUtils::reset();

    // Last, so objects autoreleased by the resets are released too; ones autoreleased during this
    // drain stay queued.
    AutoreleasePool::getInstance()->clear();
}

}  // namespace engine
