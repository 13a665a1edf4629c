#pragma once
// The whole game, headless, in this process: an offscreen frame that rasterises only on demand,
// silent audio, a platform side that answers every call with "no" and keeps only counts, and the
// game's own application object. The bot, the soak program and the benchmarks run on it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/EngineContext.h"
#include "engine/HeadlessLoop.h"
#include "engine/Types.h"

namespace engine {
class Application;
class Window;
}  // namespace engine

namespace autoplay {

struct GameOptions {
    engine::Size frame{720, 1280};
    uint32_t seed = 1;
    /// Empty: TALLOWBRINE_ASSETS, else the source tree's assets.
    std::string assetsDir;
    /// Empty: a private temporary folder, removed when the session ends.
    std::string dataDir;
};

class HeadlessGame {
public:
    /// Builds the engine; check ok(). One session at a time per process.
    explicit HeadlessGame(GameOptions options = {});
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    engine::HeadlessLoop& loop() { return loop_; }
    /// Starts the game as the program does and runs frames until the home scene is up. False (with
    /// error() set) when it does not get there within a few seconds of game time.
    bool launchToHome(bool tutorialCompleted = true);
    /// Loads the atlas without the splash, for a scene run directly.
    bool loadAtlas();

    /// The data directory, with a trailing '/'.
    const std::string& dataDir() const { return dataDir_; }
    /// Platform calls answered so far, by method name.
    const std::map<std::string, uint64_t>& platformCalls() const;

private:
    GameOptions options_;
    std::string error_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
    // First, so it goes last: its tear-down still finds the members below.
    engine::EngineContext context_;
    engine::HeadlessLoop loop_;
    std::unique_ptr<engine::Application> application_;
    std::shared_ptr<std::map<std::string, uint64_t>> calls_;
};

/// The assets folder: TALLOWBRINE_ASSETS when set, else the one this tool was built from.
std::string defaultAssetsDir();

}  // namespace autoplay
