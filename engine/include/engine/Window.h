#pragma once
// The desktop frame: a resizable SDL window, or an offscreen surface when headless.
// SDL stays behind this header so the game and the shell's callers never see it.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/Types.h"

namespace engine {

class AudioBackend;
class RenderBackend;
class RenderView;

class Window {
public:
    /// What draws in a window. Auto: OpenGL ES 2 where a context can be had, else SDL's
    /// renderer; the environment variable TALLOWBRINE_RENDERER=gles|sdl overrides Auto.
    enum class RenderPath { Auto, Gles, SdlRenderer };

    struct Options {
        bool headless = false;
        Size framePixels{720, 1280};
        std::string title;
        RenderPath renderPath = RenderPath::Auto;
        /// Waits for the display's refresh when showing a frame, where it offers one.
        bool vsync = true;
        /// Off in the page: the canvas keeps the frame's pixels and the page scales it to fit.
        bool resizable = true;
    };

    /// Headless needs no display. Windowed without a display: null and *error says why.
    static std::unique_ptr<Window> create(const Options& options, std::string* error);
    static bool hasDisplay();
    /// The largest 9:16 frame that fits 90 % of the display's usable height (720x1280 without one).
    static Size defaultWindowFrame();
    /// The pure part of defaultWindowFrame: whole multiples of 9x16 within 90 % of the usable
    /// height and within the usable width.
    static Size largestPortraitFrame(Size usablePixels);

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// The window's icon from a PNG file. False (with a log line) when it cannot be read; headless
    /// there is nothing to set and it answers true.
    bool setIcon(const std::string& pngFile);

    /// The window's title (nothing headless).
    void setTitle(const std::string& title);

    RenderBackend* getBackend();
    /// What draws: "gles2", "sdl" (SDL's renderer in a window), "sdl-offscreen" or "none".
    static const char* backendName(const RenderBackend* backend);
    /// Draw calls the backend made for the last frame it drew (0 for one it does not count).
    static size_t lastDrawCalls(const RenderBackend* backend);
    /// Pumps OS events into the Director's input queue: mouse (left button) and finger events become
    /// touches in design units (y up) — finger id, mouse id 0; Escape and SDL's AC_BACK become
    /// KeyCode::Back, left Alt KeyCode::LeftAlt (on key release); while a text field is open, typed text,
    /// Backspace and Return edit it (Escape cancels it); F11 toggles full screen (the
    /// frame keeps its shape, letterboxed); closing the window calls
    /// Director::end(). Returns false once quit was requested; the caller keeps running frames
    /// until Director::isEnded() so the running scene gets its exit.
    bool pollEvents();
    /// `onLost` runs when the display the window is on goes away (an X server closed or gone);
    /// nothing can be drawn any more, and the process ends once it returns. False where this is
    /// not needed: headless, and on Wayland, where SDL reports a lost display as a close.
    bool setDisplayLostHandler(std::function<void()> onLost);
    Size getFramePixels() const;
    bool isHeadless() const;

    /// Pure mapping used by pollEvents (tested): pixels of what the backend draws into (y down) →
    /// design units, undoing the letterbox of a window whose size differs from the frame's shape.
    /// Every backend draws through the same letterbox, so a click lands where the frame is shown.
    static Vec2 windowToDesign(Vec2 windowPixels, Size windowPixelsSize, Size framePixels, const RenderView& view);

    /// SDL_mixer; without an audio device: one log line and the silent backend.
    static std::unique_ptr<AudioBackend> createMixerAudioBackend();

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
