#pragma once
// A browser may take the page's WebGL context away at any time (a phone short of memory, a GPU
// reset) and later hand it back empty. This listens for both on the canvas SDL draws on; off the
// page there is nothing to listen to and it does nothing.
#include <functional>

namespace engine {

class GlContextWatch {
public:
    /// `lost` runs when the context goes, `restored` when it is back (empty, but current).
    GlContextWatch(std::function<void()> lost, std::function<void()> restored);
    ~GlContextWatch();
    GlContextWatch(const GlContextWatch&) = delete;
    GlContextWatch& operator=(const GlContextWatch&) = delete;

    void lost() { lost_(); }
    void restored() { restored_(); }

private:
    std::function<void()> lost_, restored_;
};

}  // namespace engine
