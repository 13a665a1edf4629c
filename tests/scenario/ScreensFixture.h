#pragma once
// The headless game for the start-up, home and game-over tests: launching the real application
// object, finding what runs, and the sounds asked for.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "game/platform/AppDelegate.h"
#include "game/screens/HomeScene.h"
#include "support/GameFixture.h"

namespace screenstest {

class ScreensFixture : public testsupport::GameFixture {
protected:
    void TearDown() override {
        application.reset();
        GameFixture::TearDown();
    }

    /// The native hook, the context attributes and the launch, as a shell runs them.
    bool launch() {
        application = createGameApplication();
        application->initGLContextAttrs();
        return application->applicationDidFinishLaunching();
    }

    /// A launch past the tutorial, until home runs (300 frames at most).
    bool launchToHome() {
        store("tutorial_completed", true);
        if (!launch()) return false;
        for (int i = 0; i < 300 && !running<HomeScene>(); ++i) stepFrame();
        return running<HomeScene>() != nullptr;
    }

    static engine::Scene* runningScene() { return engine::Director::getInstance()->getRunningScene(); }

    /// The running scene as T, or (for layers such as the splash) its first child of type T.
    template <typename T>
    static T* running() {
        engine::Scene* scene = runningScene();
        if (!scene) return nullptr;
        if (auto* self = dynamic_cast<T*>(scene)) return self;
        for (engine::Node* child : scene->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }

    static void store(const std::string& key, int value) {
        engine::KeyValueStore::getInstance()->setIntegerForKey(key, value);
        engine::KeyValueStore::getInstance()->flush();
    }
    static void store(const std::string& key, bool value) {
        engine::KeyValueStore::getInstance()->setBoolForKey(key, value);
        engine::KeyValueStore::getInstance()->flush();
    }
    static int storedInt(const std::string& key) {
        return engine::KeyValueStore::getInstance()->getIntegerForKey(key, -12345);
    }

    /// How often a sound of "soundFiles/" was asked for since the last clear.
    static long timesPlayed(const std::string& sound) {
        const auto& played = engine::AudioEngine::getPlayedFiles();
        return std::count(played.begin(), played.end(), "soundFiles/" + sound);
    }

    std::unique_ptr<engine::Application> application;
};

}  // namespace screenstest
