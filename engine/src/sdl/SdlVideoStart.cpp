#include "sdl/SdlVideoStart.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Log.h"
#include "sdl/QuietLibraries.h"

namespace engine {

namespace {

constexpr int kTries = 6;

// Started, and on a display that is really there.
bool initVideoOnDisplay() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (SDL_GetNumVideoDisplays() >= 1) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("the video driver reports no display");
    return false;
}

// An X server resets when its last client leaves and refuses connections meanwhile, so a
// program started right after another one closed can miss it; SDL then falls through to its
// offscreen driver. Naming the driver and trying again for about a second rides that out.
bool startNamedDriver(const std::vector<std::string>& drivers, std::string* error) {
    std::string last;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        for (const std::string& driver : drivers) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
            if (initVideoOnDisplay()) {
                if (attempt > 1) logInfo("window", format("SDL's %s video driver started on try %d", driver.c_str(), attempt));
                return true;
            }
            last = driver + ": " + SDL_GetError();
            logWarning("window", format("SDL's %s video driver did not start (%s), try %d of %d", driver.c_str(),
                                        SDL_GetError(), attempt, kTries));
        }
        if (attempt < kTries) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50 << (attempt - 1), 400)));
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (error) *error = "no display: " + last;
    return false;
}

}  // namespace

std::vector<std::string> displayDrivers(const char* waylandDisplay, const char* x11Display) {
    std::vector<std::string> drivers;
    // SDL's own preference: X (XWayland too) before Wayland.
    if (x11Display && *x11Display) drivers.push_back("x11");
    if (waylandDisplay && *waylandDisplay) drivers.push_back("wayland");
    return drivers;
}

bool startVideo(std::string* error) {
    quietDisplayLibraries();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        if (initVideoOnDisplay()) return true;
        if (error) *error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    const auto drivers = displayDrivers(SDL_getenv("WAYLAND_DISPLAY"), SDL_getenv("DISPLAY"));
    if (!drivers.empty()) return startNamedDriver(drivers, error);

    // Nothing named in the environment (a console, say): SDL's own choice, but its offscreen
    // fallback is no display.
    if (!initVideoOnDisplay()) {
        if (error) *error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error) *error = "no display: only SDL's " + driver + " video driver is available";
        return false;
    }
    return true;
}

}  // namespace engine
