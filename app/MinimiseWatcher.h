#pragma once
// A minimised window is the desktop's "background": the application's hooks run as a phone
// would call them, and restoring the window brings it back.
namespace engine {
class Application;
}

namespace app {

class MinimiseWatcher {
public:
    /// Watches SDL's window events from now on (SDL's event queue must be set up).
    explicit MinimiseWatcher(engine::Application* application);
    ~MinimiseWatcher();
    MinimiseWatcher(const MinimiseWatcher&) = delete;
    MinimiseWatcher& operator=(const MinimiseWatcher&) = delete;

    bool isInBackground() const { return background_; }
    void onMinimised();
    void onRestored();

private:
    engine::Application* application_;
    bool background_ = false;
};

}  // namespace app
