/*
 * Builds a complete engine without a window or sound for one test and takes it down again. The
 * constructor resets what came before, then connects a log sink, a private data directory, a
 * recording platform and a silent audio backend before it sets up the view. The helpers below
 * drive scenes through the director, and press() turns a node's name into a touch.
 */
#include "support/HeadlessFixture.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"

namespace testsupport {
namespace {

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tallowbrine-test-XXXXXX").string();
    // Without a private directory a test would write into the user's real data.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary data directory: " + pattern);
    return pattern + "/";
}

}  // namespace

HeadlessEngine::HeadlessEngine(HeadlessOptions options) : options_(std::move(options)) {
    // Comes first, so that nothing left by an earlier test is torn down against the new sink or
    // directory.
    resetEngineForTest();
    // The sink captures `this`, so the destructor has to remove it. The mutex guards the lines
    // against messages from other threads.
    engine::setLogSink([this](engine::LogLevel, const std::string& module, const std::string& message) {
        std::string line = "[" + module + "] " + message;
        std::fprintf(stderr, "%s\n", line.c_str());
        std::lock_guard<std::mutex> lock(logMutex_);
        logLines_.push_back(std::move(line));
    });
    dataDir_ = makeTempDir();

    engine::FileUtils::getInstance()->setAssetsRoot(options_.assetsDir);
    engine::FileUtils::getInstance()->setWritablePath(dataDir_);
    engine::Random::seed(options_.seed);
    auto platform = std::make_unique<engine::RecordingPlatformBackend>();
    // Taken before the move: Platform owns the backend from then on, and this pointer only
    // observes it.
    platform_ = platform.get();
    engine::Platform::setBackend(std::move(platform));
    engine::AudioEngine::setBackend(engine::createSilentAudioBackend());

    engine::Director* director = engine::Director::getInstance();
    engine::RenderView* view = engine::RenderView::create("tallowbrine", options_.frame);
    view->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::FixedWidth);
    director->setOpenGLView(view);
    director->setContentScaleFactor(2.0f);
    director->setAnimationInterval(engine::HeadlessLoop::kFrameTime);
    director->setRasterizeEveryFrame(false);
}

HeadlessEngine::~HeadlessEngine() {
    // The reset must run while the sink and the directory still exist, because a scene's exit may
    // log or write to the store.
    resetEngineForTest();
    engine::setLogSink(nullptr);
    if (!dataDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }
}

std::vector<std::string> HeadlessEngine::logLines() const {
    std::lock_guard<std::mutex> lock(logMutex_);
    return logLines_;
}

void HeadlessEngine::clearLogLines() {
    std::lock_guard<std::mutex> lock(logMutex_);
    logLines_.clear();
}

void HeadlessEngine::runScene(engine::Scene* scene) {
    engine::Director* director = engine::Director::getInstance();
    // The director starts its first scene and replaces later ones through different calls. The
    // step after it lets the change take effect.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    stepFrame();
}

engine::Node* HeadlessEngine::findByName(const std::string& name) const {
    engine::Director* director = engine::Director::getInstance();
    // The running scene is searched before the overlay, so a name found in both resolves to the
    // scene's node.
    if (engine::Node* found = engine::findTopmostVisible(director->getRunningScene(), name)) return found;
    return engine::findTopmostVisible(director->getOverlayRoot(), name);
}

bool HeadlessEngine::press(const std::string& name) {
    engine::Node* node = findByName(name);
    if (!node) return false;
    const engine::Rect box = node->getWorldBoundingBox();
    // Taps the middle of the node's box as a real touch, so a node lying on top can receive it
    // instead. True means that the node was found, not that it reacted.
    tap({box.getMidX(), box.getMidY()});
    return true;
}

}  // namespace testsupport
