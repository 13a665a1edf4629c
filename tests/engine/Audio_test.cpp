/*
 * Exercises the audio facade without a sound device. Each test gets a temporary assets folder with
 * two small files, a reset engine and a log sink that collects module names. Requests then go
 * either to the silent default backend, to check ids, the list of played files and preload
 * results, or to a probe backend that shows which path and volume arrive after the facade has
 * resolved and limited them. The engine, the file lookup and the sink are global, so teardown puts
 * them all back.
 */
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using engine::AudioEngine;

namespace {

// Remembers what reached it, so the facade's path resolution and volume handling can be seen.
class ProbeBackend : public engine::AudioBackend {
public:
    struct Play {
        std::string path;
        bool loop;
        float volume;
    };
    explicit ProbeBackend(std::vector<Play>* plays, int* shutdowns) : plays_(plays), shutdowns_(shutdowns) {}
    bool preload(const std::string&) override { return true; }
    int play(const std::string& path, bool loop, float volume) override {
        plays_->push_back({path, loop, volume});
        // A fixed, recognisable id: getting 99 back from play2d shows that the facade passes on
        // the backend's answer.
        return 99;
    }
    void shutdown() override { ++*shutdowns_; }

private:
    std::vector<Play>* plays_;
    int* shutdowns_;
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "audio-test-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so root may be taken from
        // pattern only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "soundFiles");
        // Three bytes are enough, because these tests depend on the file being there and not on
        // its sound.
        for (const char* name : {"click.mp3", "popup.mp3"}) std::ofstream(root / "soundFiles" / name) << "ID3";
        // A folder whose name looks like a sound: the path exists, yet playing it must be refused.
        fs::create_directories(root / "soundFiles" / "folder.mp3");
        engine::FileUtils::reset();
        engine::FileUtils::getInstance()->setAssetsRoot(root.string());
        AudioEngine::reset();
        engine::setLogSink([this](engine::LogLevel, const std::string& module, const std::string&) {
            loggedModules.push_back(module);
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
        engine::setLogSink(nullptr);
        AudioEngine::reset();
        engine::FileUtils::reset();
        fs::remove_all(root);
    }
    fs::path root;
    std::vector<std::string> loggedModules;
};

// Covers relative and absolute paths, a missing file and a folder. Ids must rise from one
// successful play to the next, and a failed play in between gives kInvalidId without upsetting
// that order.
TEST_F(AudioTest, TheSilentBackendAnswersIncreasingIdsForFilesThatExist) {
    std::vector<std::string> observed;
    AudioEngine::setPlayObserver([&](const std::string& file) { observed.push_back(file); });
    struct Case {
        std::string file;
        bool exists;
    };
    const Case cases[] = {
        {"soundFiles/click.mp3", true},     {"soundFiles/missing.mp3", false},
        {"soundFiles/popup.mp3", true},     {"soundFiles/folder.mp3", false},
        {(root / "soundFiles/click.mp3").string(), true},
    };
    int lastId = -1;
    std::vector<std::string> asked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const int id = AudioEngine::play2d(c.file);
        asked.push_back(c.file);
        if (c.exists) {
            EXPECT_GT(id, lastId);
            lastId = id;
        } else {
            EXPECT_EQ(id, AudioEngine::kInvalidId);
        }
    }
    EXPECT_GE(AudioEngine::play2d("soundFiles/click.mp3"), 0) << "replaying gives a fresh id";
    asked.push_back("soundFiles/click.mp3");
    // The list holds the names as the caller wrote them, not the resolved paths, and the observer
    // sees the same names in the same order.
    EXPECT_EQ(AudioEngine::getPlayedFiles(), asked) << "recorded as given, missing ones too";
    EXPECT_EQ(observed, asked);
    AudioEngine::clearPlayedFiles();
    EXPECT_TRUE(AudioEngine::getPlayedFiles().empty());
}

TEST_F(AudioTest, PreloadReportsWhetherTheAssetCouldBeLoaded) {
    const std::pair<const char*, bool> cases[] = {
        {"soundFiles/click.mp3", true}, {"soundFiles/missing.mp3", false}, {"", false}};
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        loggedModules.clear();
        int calls = 0;
        // Starts as the opposite of the expected answer, so a callback that does not come cannot
        // pass as a correct result.
        bool result = !expected;
        AudioEngine::preload(file, [&](bool ok) {
            ++calls;
            result = ok;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, expected);
        // A failed preload leaves one log line and a successful one none. The list is cleared for
        // each case to make that count exact.
        EXPECT_EQ(loggedModules.size(), expected ? 0u : 1u);
    }
    AudioEngine::preload("soundFiles/popup.mp3");  // no callback is fine
    EXPECT_TRUE(AudioEngine::getPlayedFiles().empty()) << "preloading is not playing";
}

TEST_F(AudioTest, TheBackendGetsTheResolvedPathAndASafeVolume) {
    std::vector<ProbeBackend::Play> plays;
    int shutdowns = 0;
    AudioEngine::setBackend(std::make_unique<ProbeBackend>(&plays, &shutdowns));
    // Pairs of given and expected volume: 2 comes down to 1 and -1 up to 0. NaN needs care of its
    // own, since every ordered comparison with it is false and a plain clamp would let it through;
    // here it becomes silence.
    const std::pair<float, float> volumes[] = {{1.0f, 1.0f}, {0.25f, 0.25f}, {2.0f, 1.0f}, {-1.0f, 0.0f},
                                               {NAN, 0.0f},  {INFINITY, 1.0f}};
    for (const auto& [given, expected] : volumes) EXPECT_EQ(AudioEngine::play2d("soundFiles/click.mp3", false, given), 99);
    AudioEngine::play2d("soundFiles/popup.mp3", true);
    // One play for each volume plus the looped one, so no request was dropped or sent twice.
    ASSERT_EQ(plays.size(), std::size(volumes) + 1);
    for (std::size_t i = 0; i < std::size(volumes); ++i) {
        EXPECT_EQ(plays[i].volume, volumes[i].second) << "given " << volumes[i].first;
        EXPECT_EQ(plays[i].path, (root / "soundFiles/click.mp3").string());
    }
    EXPECT_TRUE(plays.back().loop);
}

TEST_F(AudioTest, EndShutsTheBackendDownAndLaterSoundsStillGetAnswers) {
    std::vector<ProbeBackend::Play> plays;
    int shutdowns = 0;
    AudioEngine::setBackend(std::make_unique<ProbeBackend>(&plays, &shutdowns));
    AudioEngine::end();
    EXPECT_EQ(shutdowns, 1);
    AudioEngine::end();
    EXPECT_EQ(shutdowns, 1) << "a second end has nothing left to shut down";
    // Sound still gets a valid id after the end, and the empty list below shows that the probe was
    // not the one that answered.
    EXPECT_GE(AudioEngine::play2d("soundFiles/click.mp3"), 0);
    EXPECT_TRUE(plays.empty());
}

TEST_F(AudioTest, AnEmptyFileNameIsRefusedWithOneLogLine) {
    EXPECT_EQ(AudioEngine::play2d(""), AudioEngine::kInvalidId);
    // An empty name is not recorded at all, unlike a missing file, which is.
    EXPECT_TRUE(AudioEngine::getPlayedFiles().empty());
    EXPECT_EQ(loggedModules, std::vector<std::string>{"audio"});
}

}  // namespace
