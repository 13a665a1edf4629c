#pragma once
// The application object the engine drives: render settings and the splash at launch, the frame
// loop stopped while the app is in the background, the audio shut down at the very end.
#include <memory>

#include "engine/Application.h"

class AppDelegate : public engine::Application {
public:
    static constexpr const char* kViewName = "Wendermoor";
    static constexpr float kDesignWidth = 800;
    static constexpr float kDesignHeight = 1280;
    static constexpr float kContentScaleFactor = 2.0f;
    static constexpr double kFrameInterval = 1.0 / 60;

    AppDelegate() = default;
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    /// Names the render view (only when the shell has not made one), fixes the design resolution
    /// and runs the splash. False only when the splash cannot be made.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

/// The native start-up hook: one line to the platform log under "main", then the game's
/// application object. The caller owns it; it is the one Application::getInstance() answers.
std::unique_ptr<engine::Application> createGameApplication();
