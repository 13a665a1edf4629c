// The files the game cannot go on without — its atlas image, the atlas's frame list, its two
// fonts — missing or damaged: a scripted run stops with exit 2 and a line naming the file; a
// window keeps its splash, and its title and the log name the file.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/ProgramRunner.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/platform/AppDelegate.h"
#include "game/screens/SplashScene.h"
#include "support/EngineReset.h"
#include "support/ProgramChild.h"

namespace {

namespace fs = std::filesystem;

void cutTo(const fs::path& file, double share) {
    const std::string bytes = programchild::slurp(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, size_t(double(bytes.size()) * share));
}

// The atlas as it is, but its header declaring a picture of 60000 x 60000 pixels.
void declareHuge(const fs::path& png) {
    std::string bytes = programchild::slurp(png);
    const unsigned char side[4] = {0x00, 0x00, 0xEA, 0x60};  // 60000, big-endian
    for (int i = 0; i < 4; ++i) bytes[16 + i] = bytes[20 + i] = char(side[i]);
    std::ofstream(png, std::ios::binary | std::ios::trunc) << bytes;
}

struct Damage {
    const char* name;
    const char* file;  // under the assets folder
    std::function<void(const fs::path&)> spoil;
};

const Damage kDamages[] = {
    {"atlas image cut short", "pListFiles/game-assets-1.png", [](const fs::path& f) { cutTo(f, 0.5); }},
    {"atlas image declaring 60000x60000", "pListFiles/game-assets-1.png", declareHuge},
    {"atlas image missing", "pListFiles/game-assets-1.png", [](const fs::path& f) { fs::remove(f); }},
    {"frame list broken", "pListFiles/game-assets-1.plist", [](const fs::path& f) { cutTo(f, 0.5); }},
    // Cut within its glyph outlines: the font still opens, and would draw every label blank.
    {"bold font cut short", "fonts/NunitoSans-Bold.ttf", [](const fs::path& f) { cutTo(f, 0.8); }},
    {"regular font cut short", "fonts/NunitoSans-Regular.ttf", [](const fs::path& f) { cutTo(f, 0.8); }},
    {"regular font missing", "fonts/NunitoSans-Regular.ttf", [](const fs::path& f) { fs::remove(f); }},
};

class DamagedAssets : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tallowbrine-damaged-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // A copy of the assets with one file spoilt.
    fs::path spoiltAssets(const Damage& damage, const std::string& folder) const {
        const fs::path assets = dir_ / folder;
        fs::copy(TALLOWBRINE_ASSETS_DIR, assets, fs::copy_options::recursive);
        damage.spoil(assets / damage.file);
        return assets;
    }
    fs::path dir_;
};

TEST_F(DamagedAssets, AScriptedRunStopsWithALineNamingTheFile) {
    std::ofstream(dir_ / "play.txt") << "set tutorial_completed true\nwait 2\ndump " << (dir_ / "home.json").string()
                                     << "\n";
    int n = 0;
    for (const Damage& damage : kDamages) {
        for (const bool window : {false, true}) {
            SCOPED_TRACE(std::string(damage.name) + (window ? ", in a window" : ", headless"));
            const fs::path assets = spoiltAssets(damage, "assets-" + std::to_string(n++));
            programchild::Launch launch;
            launch.cwd = dir_;
            launch.args = {"--mute", "--assets", assets.string(), "--data-dir", (dir_ / "data").string(), "--script",
                           (dir_ / "play.txt").string()};
            if (!window) launch.args.insert(launch.args.begin(), "--headless");
            const programchild::Outcome o = programchild::run(launch);
            EXPECT_EQ(o.code, 2) << o.err;
            const std::string last = "cannot go on: '" + (assets / damage.file).string() + "' is missing or damaged\n";
            ASSERT_GE(o.err.size(), last.size()) << o.err;
            EXPECT_EQ(o.err.substr(o.err.size() - last.size()), last) << o.err;
            EXPECT_NE(o.err.find("[splash] cannot load '" + std::string(damage.file) + "'; staying on the splash"),
                      std::string::npos)
                << o.err;
            EXPECT_FALSE(fs::exists(dir_ / "home.json")) << "the script stops at the frame that found it";
        }
    }
}

// In a window without a script the player is not left guessing: the splash stays, back still
// closes it, and the title says which file is at fault.
TEST_F(DamagedAssets, AWindowKeepsItsSplashAndNamesTheFileInItsTitle) {
    testsupport::resetEngineForTest();
    std::vector<std::string> logged;
    std::mutex loggedMutex;
    engine::setLogSink([&](engine::LogLevel, const std::string& module, const std::string& message) {
        std::lock_guard lock(loggedMutex);
        logged.push_back("[" + module + "] " + message);
    });
    const Damage& damage = kDamages[4];  // the bold font, which opens and would draw nothing
    app::RunConfig config;
    config.options.dataDir = (dir_ / "data").string();
    config.options.assetsDir = spoiltAssets(damage, "assets").string();
    config.options.mute = true;
    config.makeApplication = createGameApplication;
    std::ostringstream err;
    int code = -1;
    auto game = app::startSteppedGame(config, err, &code);
    ASSERT_TRUE(game) << code << ": " << err.str();
    // The atlas loads on its own thread while the window keeps drawing frames.
    const auto reported = [&] {
        std::lock_guard lock(loggedMutex);
        return std::find(logged.begin(), logged.end(),
                         "[splash] cannot load '" + std::string(damage.file) + "'; staying on the splash") != logged.end();
    };
    for (int i = 0; i < 500 && !reported(); ++i) {
        ASSERT_TRUE(game->stepFrame(1.0f / 60));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(reported());
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(game->stepFrame(1.0f / 60));

    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->getChildren().size(), 1u);
    EXPECT_TRUE(dynamic_cast<SplashScene*>(scene->getChildren()[0])) << "the splash stays";
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; !window && id < 64; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_TRUE(window);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(window)), std::string("Tallowbrine: cannot load ") + damage.file);
    engine::Director::getInstance()->queueKeyReleased(engine::KeyCode::Back);
    bool running = true;
    for (int i = 0; i < 10 && running; ++i) running = game->stepFrame(1.0f / 60);
    EXPECT_FALSE(running) << "back still closes it";
    game.reset();
    engine::setLogSink(nullptr);
    testsupport::resetEngineForTest();
}

}  // namespace
