#pragma once
// The headless engine for tests: a fresh director on a chosen frame, a temporary data directory,
// a fixed seed, the recording platform backend and silent audio. Time moves only in frames of
// 1/60 s; touches and keys are given in design units.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/HeadlessLoop.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Types.h"
#include "support/EngineReset.h"

namespace engine {
class Scene;
}

namespace testsupport {

struct HeadlessOptions {
    engine::Size frame{720, 1280};
    uint32_t seed = 1234;
    std::string assetsDir = TALLOWBRINE_ASSETS_DIR;
};

/// Usable outside GoogleTest (benchmarks, tools): builds the engine on construction and tears
/// it all down, data directory included, on destruction.
class HeadlessEngine {
public:
    explicit HeadlessEngine(HeadlessOptions options = {});
    ~HeadlessEngine();
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    engine::HeadlessLoop& loop() { return loop_; }
    void stepFrame() { loop_.stepFrame(); }
    void runFrames(int n) { loop_.runFrames(n); }
    void runSeconds(double s) { loop_.runSeconds(s); }
    void tap(engine::Vec2 p) { loop_.tap(p); }
    void drag(engine::Vec2 from, engine::Vec2 to, double seconds = 0.3) { loop_.drag(from, to, seconds); }
    void keyRelease(engine::KeyCode key) { loop_.keyRelease(key); }

    /// Runs the scene and steps one frame, so it is entered.
    void runScene(engine::Scene* scene);
    /// The topmost visible node of that name: the running scene first, then the overlay.
    engine::Node* findByName(const std::string& name) const;
    /// Taps the centre of the named node's world bounding box; false when there is none.
    bool press(const std::string& name);

    /// The data directory, with a trailing '/'.
    const std::string& dataDir() const { return dataDir_; }
    engine::RecordingPlatformBackend& platform() const { return *platform_; }
    /// "[module] message" lines logged since start.
    std::vector<std::string> logLines() const;
    void clearLogLines();

private:
    HeadlessOptions options_;
    engine::HeadlessLoop loop_;
    std::string dataDir_;
    engine::RecordingPlatformBackend* platform_ = nullptr;
    mutable std::mutex logMutex_;  // the loader thread logs too
    std::vector<std::string> logLines_;
};

/// GoogleTest fixture around HeadlessEngine; override options() for another frame size or seed.
class HeadlessFixture : public ::testing::Test {
protected:
    virtual HeadlessOptions options() const { return {}; }
    void SetUp() override { engine_ = std::make_unique<HeadlessEngine>(options()); }
    void TearDown() override { engine_.reset(); }

    HeadlessEngine& headless() { return *engine_; }
    void stepFrame() { engine_->stepFrame(); }
    void runFrames(int n) { engine_->runFrames(n); }
    void runSeconds(double s) { engine_->runSeconds(s); }
    void tap(engine::Vec2 p) { engine_->tap(p); }
    void drag(engine::Vec2 from, engine::Vec2 to, double seconds = 0.3) { engine_->drag(from, to, seconds); }
    void keyRelease(engine::KeyCode key) { engine_->keyRelease(key); }
    void runScene(engine::Scene* scene) { engine_->runScene(scene); }
    engine::Node* findByName(const std::string& name) const { return engine_->findByName(name); }
    bool press(const std::string& name) { return engine_->press(name); }
    const std::string& dataDir() const { return engine_->dataDir(); }
    engine::RecordingPlatformBackend& platform() const { return engine_->platform(); }
    std::vector<std::string> logLines() const { return engine_->logLines(); }

private:
    std::unique_ptr<HeadlessEngine> engine_;
};

}  // namespace testsupport
