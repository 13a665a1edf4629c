#pragma once
// The engine's state for one session: whoever sets the engine up (the program, the test fixture,
// the autoplay bot) keeps one, and its end takes everything down in the one order where nothing
// outlives what it points at. A process may run one session after another.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Window;

class EngineContext {
public:
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    /// The window (or offscreen frame) whose backend the director draws through; the context
    /// owns it from here on.
    void setWindow(std::unique_ptr<Window> window);
    Window* getWindow() const { return window_.get(); }

    /// A step for the layers above the engine (the application, the game's singletons). Steps
    /// run in the order added, after the running scene got its exit and before the store, audio
    /// and platform backend go: a scene's exit may still save or play a sound. Adding a name
    /// again replaces its step.
    void addTeardownStep(const std::string& name, std::function<void()> step);

    /// In this order: the image loader (it hands results to the director), the window's backend,
    /// the director (the running scene's exit), the steps above, then the caches, fonts, store,
    /// audio, platform backend and file paths, and the autorelease pool. The steps run once.
    /// Safe to call again, and on engine state this context never set up: it puts the engine's
    /// singletons back to their first use.
    void tearDown();

private:
    std::unique_ptr<Window> window_;
    std::vector<std::pair<std::string, std::function<void()>>> steps_;
};

}  // namespace engine
