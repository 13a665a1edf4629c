#pragma once
// Starting SDL's video subsystem on the display the environment names.
#include <string>
#include <vector>

namespace engine {

/// SDL_InitSubSystem(SDL_INIT_VIDEO) on a real display. False (and *error says why) when only
/// SDL's offscreen or dummy driver would start and none was asked for.
bool startVideo(std::string* error);

/// The drivers to name, in order, when SDL_VIDEODRIVER is unset: x11 if DISPLAY is set, wayland
/// if WAYLAND_DISPLAY is set. Empty: leave the choice to SDL.
std::vector<std::string> displayDrivers(const char* waylandDisplay, const char* x11Display);

}  // namespace engine
