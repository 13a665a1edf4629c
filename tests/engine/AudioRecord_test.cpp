// The record of sounds asked for stays bounded: a game left running for hours must not grow by
// one string per sound, and what a test looks at (the latest requests) is still there.
#include <gtest/gtest.h>

#include <string>

#include "engine/Audio.h"
#include "support/HeadlessFixture.h"

namespace {

class AudioRecordTest : public testsupport::HeadlessFixture {};

TEST_F(AudioRecordTest, ALongRunKeepsOnlyTheLatestRequestsInOrder) {
    constexpr size_t kept = engine::AudioEngine::kPlayedFilesKept;
    const size_t total = 5 * kept + 17;
    size_t largest = 0;
    for (size_t i = 0; i < total; ++i) {
        engine::AudioEngine::play2d("sound" + std::to_string(i) + ".mp3");
        largest = std::max(largest, engine::AudioEngine::getPlayedFiles().size());
    }
    EXPECT_LE(largest, 2 * kept);
    const auto& played = engine::AudioEngine::getPlayedFiles();
    ASSERT_GE(played.size(), kept);
    for (size_t back = 1; back <= kept; ++back)
        ASSERT_EQ(played[played.size() - back], "sound" + std::to_string(total - back) + ".mp3") << back;
}

TEST_F(AudioRecordTest, AShortRunKeepsEverything) {
    for (int i = 0; i < 100; ++i) engine::AudioEngine::play2d("click.mp3");
    EXPECT_EQ(engine::AudioEngine::getPlayedFiles().size(), 100u);
}

}  // namespace
