#pragma once
// Libraries that SDL loads print their own diagnostics to stderr (eight ALSA lines when there is no
// sound card, a Wayland line when there is no session). The program already says in one line what
// failed, so their chatter is turned off before SDL loads them.

namespace engine {

/// ALSA's error handler, set to one that prints nothing; call before the audio subsystem starts.
void quietAudioLibraries();
/// libwayland-client's log handler, likewise; call before the video subsystem starts.
void quietDisplayLibraries();

}  // namespace engine
