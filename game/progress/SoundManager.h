#pragma once
// Short sound effects through the engine's audio player, behind the player's sound switch.
#include <array>
#include <string>

namespace engine {
class KeyValueStore;
}

class SoundManager {
public:
    static SoundManager* getInstance();
    static void destroyInstance();

    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    /// Every sound the game plays, in preload order.
    static constexpr std::array<const char*, 10> kSoundFiles = {
        "popup.mp3",      "click.mp3",     "board_load.mp3", "levelup.mp3",  "gameover.mp3",
        "stick_place.mp3", "take_off.mp3", "stick_move.mp3", "explode.mp3", "hit.mp3",
    };
    static constexpr const char* kSoundFolder = "soundFiles/";

    void preloadSounds();
    /// Plays "soundFiles/" + name once; the player's id, or −1 when the switch is off.
    int playSound(const std::string& name);
    bool isSoundEnabled();
    void setSoundEnabled(bool enabled);

private:
    SoundManager() = default;
    engine::KeyValueStore* userDefault() const;
};
