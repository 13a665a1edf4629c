/*
 * Sets up the game to run without a display or sound, on a data directory of its own or one given
 * by the caller. The constructor points files, random seed, platform, audio and window at their
 * headless versions, and launchToHome then starts the application and steps frames until the home
 * scene runs. Failures are left as text in error_, and a failed setup makes a later launch return
 * false. The destructor takes the application and the game's singletons down before it removes a
 * temporary directory.
 */
#include "tools/autoplay/HeadlessGame.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/EngineContext.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Window.h"
#include "game/platform/AppDelegate.h"
#include "game/progress/GameManager.h"
#include "game/progress/LevelManager.h"
#include "game/progress/SoundManager.h"
#include "game/screens/HomeScene.h"
#include "game/screens/SplashScene.h"

namespace autoplay {
namespace {

// Counts instead of a list of calls: a soak of many thousand moves must not grow by its records.
class CountingPlatformBackend : public engine::PlatformBackend {
public:
    // The map is shared because the engine takes ownership of this backend, while HeadlessGame
    // goes on reading the counts through platformCalls.
    explicit CountingPlatformBackend(std::shared_ptr<std::map<std::string, uint64_t>> counts)
        : counts_(std::move(counts)) {}
    void callStaticVoid(const engine::PlatformCall& call) override { ++(*counts_)[call.method]; }
    bool callStaticBool(const engine::PlatformCall& call) override {
        ++(*counts_)[call.method];
        // Each yes-or-no question to the platform is counted and then answered no.
        return false;
    }
    void openUrl(const std::string&) override { ++(*counts_)["openUrl"]; }

private:
    std::shared_ptr<std::map<std::string, uint64_t>> counts_;
};

constexpr double kLaunchLimitSeconds = 5;

}  // namespace

std::string defaultAssetsDir() {
    // A variable that is set but empty counts as unset, and the directory built into the program
    // is used.
    if (const char* fromEnv = getenv("TALLOWBRINE_ASSETS"); fromEnv && *fromEnv) return fromEnv;
    return TALLOWBRINE_AUTOPLAY_ASSETS_DIR;
}

HeadlessGame::HeadlessGame(GameOptions options)
    : options_(std::move(options)), calls_(std::make_shared<std::map<std::string, uint64_t>>()) {
    namespace fs = std::filesystem;
    if (options_.dataDir.empty()) {
        // mkdtemp writes the real name over the X's in place, so it needs a string it may change,
        // and pattern holds the finished path afterwards.
        std::string pattern = (fs::temp_directory_path() / "tallowbrine-autoplay-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error_ = "cannot create a temporary data directory";
            return;
        }
        dataDir_ = pattern + "/";
        // Set in this branch alone, so the destructor never deletes a directory the caller chose.
        ownsDataDir_ = true;
    } else {
        std::error_code failed;
        fs::create_directories(options_.dataDir, failed);
        dataDir_ = options_.dataDir;
        // back() needs a non-empty string, which the test above ensures.
        if (dataDir_.back() != '/') dataDir_ += '/';
    }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetsRoot(options_.assetsDir.empty() ? defaultAssetsDir() : options_.assetsDir);
    files->setWritablePath(dataDir_);
    engine::Random::seed(options_.seed);
    // In place before launchToHome creates the application, so calls made during its start are
    // counted too.
    engine::Platform::setBackend(std::make_unique<CountingPlatformBackend>(calls_));
    engine::AudioEngine::setBackend(engine::createSilentAudioBackend());

    engine::Window::Options windowOptions;
    windowOptions.headless = true;
    windowOptions.framePixels = options_.frame;
    std::string why;
    context_.setWindow(engine::Window::create(windowOptions, &why));
    if (!context_.getWindow()) {
        error_ = why;
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(engine::RenderView::create("tallowbrine", options_.frame));
    director->getOpenGLView()->setDesignResolutionSize(AppDelegate::kDesignWidth, AppDelegate::kDesignHeight,
                                                       engine::ResolutionPolicy::FixedWidth);
    director->setContentScaleFactor(AppDelegate::kContentScaleFactor);
    director->setAnimationInterval(engine::HeadlessLoop::kFrameTime);
    director->setRenderBackend(context_.getWindow()->getBackend());
    // Pictures only when asked for, as the headless program does.
    director->setRasterizeEveryFrame(false);
}

HeadlessGame::~HeadlessGame() {
    context_.addTeardownStep("application", [this] { application_.reset(); });
    context_.addTeardownStep("game singletons", [] {
        GameManager::destroyInstance();
        LevelManager::destroyInstance();
        SoundManager::destroyInstance();
    });
    context_.tearDown();
    // Comes after the teardown, so whatever still writes while shutting down finds its directory
    // there. The error code keeps a failed removal from throwing out of the destructor.
    if (ownsDataDir_) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }
}

// Passing false leaves the stored flag as it is, so a reused data directory may still say that the
// tutorial is done.
bool HeadlessGame::launchToHome(bool tutorialCompleted) {
    if (!ok()) return false;
    if (tutorialCompleted) {
        engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
        store->setBoolForKey("tutorial_completed", true);
        // Written out before the application exists, so its start already sees the flag.
        store->flush();
    }
    application_ = createGameApplication();
    application_->initGLContextAttrs();
    if (!application_->applicationDidFinishLaunching()) {
        error_ = "the application did not launch";
        return false;
    }
    const int limit = engine::HeadlessLoop::framesFor(kLaunchLimitSeconds);
    engine::Director* director = engine::Director::getInstance();
    // Returns on the first frame that has the home scene running, which leaves the caller's next
    // frame as its second at the earliest.
    for (int i = 0; i < limit; ++i) {
        loop_.stepFrame();
        if (dynamic_cast<HomeScene*>(director->getRunningScene())) return true;
    }
    error_ = "the home scene did not come up";
    return false;
}

bool HeadlessGame::loadAtlas() {
    if (engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(SplashScene::kAtlasFrames)) return true;
    error_ = "cannot load the atlas";
    return false;
}

// Refers to the live map, so the counts go on rising as the game runs.
const std::map<std::string, uint64_t>& HeadlessGame::platformCalls() const { return *calls_; }

}  // namespace autoplay
