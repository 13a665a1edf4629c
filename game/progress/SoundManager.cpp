/*
 * Plays short sound effects by file name from one folder, provided the stored sound switch is on.
 * The switch is read from the key-value store at each play, so a change applies to the next sound
 * without further notice.
 */
#include "game/progress/SoundManager.h"

#include "engine/Audio.h"
#include "engine/KeyValueStore.h"

namespace {

SoundManager* gInstance = nullptr;
constexpr const char* kKeySoundEnabled = "sound_enabled";

}  // namespace

SoundManager* SoundManager::getInstance() {
    if (!gInstance) gInstance = new SoundManager();
    return gInstance;
}

void SoundManager::destroyInstance() {
    delete gInstance;
}

SoundManager::~SoundManager() {
    if (gInstance == this) gInstance = nullptr;
}

engine::KeyValueStore* SoundManager::userDefault() const {
    return engine::KeyValueStore::getInstance();
}

void SoundManager::preloadSounds() {
    // Builds the same folder-plus-name path as playSound(), so the preloaded entry and the played
    // one match.
    for (const char* file : kSoundFiles) engine::AudioEngine::preload(std::string(kSoundFolder) + file);
}

int SoundManager::playSound(const std::string& name) {
    if (!isSoundEnabled()) return engine::AudioEngine::kInvalidId;
    return engine::AudioEngine::play2d(kSoundFolder + name, false, 1.0f);
}

// Sound counts as enabled until the player has stored a choice.
bool SoundManager::isSoundEnabled() { return userDefault()->getBoolForKey(kKeySoundEnabled, true); }

void SoundManager::setSoundEnabled(bool enabled) {
    userDefault()->setBoolForKey(kKeySoundEnabled, enabled);
    userDefault()->flush();
}
