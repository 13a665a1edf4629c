/*
 * Checks how a bare sound name becomes a request to the audio player, and how the stored on/off
 * switch holds that request back. A spy backend writes each preload and play into vectors owned by
 * the fixture, so a test can see what reached the player as well as what the manager returned. The
 * engine's own list of played files is checked beside it. A second fixture leaves the spy out and
 * uses the silent backend, whose answer depends on the file.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/KeyValueStore.h"
#include "game/progress/SoundManager.h"
#include "support/GameFixture.h"

using testsupport::GameFixture;
using testsupport::NotificationRecorder;

namespace {

// Remembers what the audio player was asked, and answers ids like a real one.
class SpyAudio : public engine::AudioBackend {
public:
    struct Play {
        std::string path;
        bool loop;
        float volume;
    };
    // Not owned. The engine takes the spy by unique_ptr, so the results live in the fixture, where
    // the tests can read them without reaching into the backend.
    std::vector<std::string>* preloads;
    std::vector<Play>* plays;
    SpyAudio(std::vector<std::string>* pre, std::vector<Play>* pl) : preloads(pre), plays(pl) {}
    bool preload(const std::string& path) override {
        preloads->push_back(path);
        return true;
    }
    int play(const std::string& path, bool loop, float volume) override {
        plays->push_back({path, loop, volume});
        // The size is taken after the push, so the first play answers 41, the second 42. Ids
        // starting well above zero show that the manager passes on the backend's id and not a
        // value of its own.
        return static_cast<int>(plays->size()) + 40;
    }
    void shutdown() override {}
};

class SoundManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::AudioEngine::setBackend(std::make_unique<SpyAudio>(&preloads, &plays));
    }
    std::vector<std::string> preloads;
    std::vector<SpyAudio::Play> plays;
};

// The length test must come first: with a longer tail the unsigned subtraction would wrap round.
// Only the tail is compared, so the tests do not depend on the folder in front of soundFiles.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(SoundManagerTest, PreloadsTheTenSoundsInTableOrder) {
    const std::vector<std::string> expected = {
        "soundFiles/popup.mp3",       "soundFiles/click.mp3",    "soundFiles/board_load.mp3",
        "soundFiles/levelup.mp3",     "soundFiles/gameover.mp3", "soundFiles/stick_place.mp3",
        "soundFiles/take_off.mp3",    "soundFiles/stick_move.mp3", "soundFiles/explode.mp3",
        "soundFiles/hit.mp3",
    };
    SoundManager::getInstance()->setSoundEnabled(false);  // preloading ignores the switch
    SoundManager::getInstance()->preloadSounds();
    ASSERT_EQ(preloads.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(endsWith(preloads[i], expected[i])) << preloads[i];
    EXPECT_TRUE(plays.empty());
}

TEST_F(SoundManagerTest, SoundsPlayOnAFreshInstallOnceAtFullVolume) {
    int id = SoundManager::getInstance()->playSound("click.mp3");
    EXPECT_EQ(id, 41);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(endsWith(plays[0].path, "soundFiles/click.mp3"));
    EXPECT_FALSE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].volume, 1.0f);
    EXPECT_EQ(engine::AudioEngine::getPlayedFiles(), (std::vector<std::string>{"soundFiles/click.mp3"}));
}

TEST_F(SoundManagerTest, SwitchedOffAsksNothingOfTheAudioPlayer) {
    auto* sound = SoundManager::getInstance();
    sound->setSoundEnabled(false);
    EXPECT_EQ(sound->playSound("click.mp3"), -1);
    EXPECT_TRUE(plays.empty());
    EXPECT_TRUE(engine::AudioEngine::getPlayedFiles().empty());

    sound->setSoundEnabled(true);
    EXPECT_GE(sound->playSound("click.mp3"), 0);
    EXPECT_EQ(plays.size(), 1u);
}

TEST_F(SoundManagerTest, TheSwitchIsStoredAndFlushed) {
    SoundManager::getInstance()->setSoundEnabled(false);
    // Both singletons are dropped so that the next getInstance has to read the switch back from
    // storage. With either one kept alive, a value held only in memory could pass.
    SoundManager::destroyInstance();
    engine::KeyValueStore::destroyInstance();
    EXPECT_FALSE(SoundManager::getInstance()->isSoundEnabled());
    EXPECT_EQ(SoundManager::getInstance()->playSound("hit.mp3"), -1);
}

TEST_F(SoundManagerTest, ASwitchChangedBehindItsBackIsHonouredAtTheNextSound) {
    auto* sound = SoundManager::getInstance();
    // The manager already exists when the key is written past it, so this holds only if playSound
    // looks at the store each time and not at a copy taken earlier.
    engine::KeyValueStore::getInstance()->setBoolForKey("sound_enabled", false);
    EXPECT_EQ(sound->playSound("click.mp3"), -1);
}

TEST_F(SoundManagerTest, ANameOutsideTheTableIsStillAskedForUnderSoundFiles) {
    SoundManager::getInstance()->playSound("extra.mp3");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(endsWith(plays[0].path, "soundFiles/extra.mp3"));
}

// Has no spy, because the spy answers with an id for any path and could not show the -1 for a
// missing file.
class SoundManagerSilentTest : public GameFixture {};

TEST_F(SoundManagerSilentTest, TheHeadlessPlayerAnswersByWhetherTheFileExists) {
    engine::AudioEngine::setBackend(engine::createSilentAudioBackend());
    EXPECT_GE(SoundManager::getInstance()->playSound("click.mp3"), 0);
    EXPECT_EQ(SoundManager::getInstance()->playSound("no_such_sound.mp3"), -1);
}

}  // namespace
