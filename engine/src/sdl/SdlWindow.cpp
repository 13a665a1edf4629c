/*
 * Opens the game's window, or an offscreen frame when headless, and feeds SDL's events to the
 * Director. Window::create fills an Impl in steps (video, window, backend), and the Impl's
 * destructor undoes those that were reached, so its early returns need no freeing of their own.
 * pollEvents drains SDL's queue, maps mouse and finger points back through the letterbox the
 * backend draws with, and queues touches, keys and text edits. A quit is remembered in
 * quitRequested, after which pollEvents keeps returning false. The static display queries start
 * video and stop it again by themselves.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextInput.h"
#include "engine/Window.h"
#include "sdl/DisplayLoss.h"
#include "sdl/SdlRenderBackend.h"
#include "sdl/SdlVideoStart.h"
#include "sdl/SdlWindowBackend.h"

namespace engine {

// Owns the SDL window, the backend and one start of the video subsystem. A pointer or flag is set
// only when its step has succeeded, so a half-built Impl can be destroyed at any stage. Headless,
// window stays null and only the backend exists.
struct Window::Impl {
    bool headless = true;
    Size framePixels;
    SDL_Window* window = nullptr;
    std::unique_ptr<RenderBackend> backend;
    bool videoStarted = false;
    bool quitRequested = false;
    bool watchingDisplay = false;
    // True from a left press that was queued as a touch until its release or cancel is queued.
    bool mouseDown = false;
    // The last point sent for the mouse; a cancel on losing focus carries no position of its own
    // and uses this one.
    Vec2 lastMouse;  // design units

    /// A point in the window's own coordinates (mouse events; a finger's share of the window
    /// times its size) in design units, through the letterbox the backend draws with. Outside the
    /// frame, in the bars, it lies outside the design area and so on nothing.
    std::optional<Vec2> toDesign(Vec2 windowPoint) const {
        const RenderView* view = Director::getInstance()->getOpenGLView();
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const Size output = backendOutputPixels(backend.get());
        // Without a view there is no design scale, and a zero window size would divide by zero
        // below.
        if (!view || w <= 0 || h <= 0 || output.width <= 0 || output.height <= 0) return std::nullopt;
        // Window coordinates and output pixels differ on high-density displays: in a window 640
        // wide with 1280 output pixels, x = 100 becomes pixel 200.
        const Vec2 pixel{windowPoint.x * output.width / float(w), windowPoint.y * output.height / float(h)};
        return Window::windowToDesign(pixel, output, framePixels, *view);
    }
    Vec2 windowSize() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {float(w), float(h)};
    }

    ~Impl() {
        // The Director must not keep drawing through a backend that is gone.
        Director* director = Director::getInstanceIfExists();
        // Cleared only if the Director still draws through this backend; another one set since is
        // left alone. Asking for the instance only if it exists avoids creating a Director during
        // shutdown.
        if (director && backend && director->getRenderBackend() == backend.get()) director->setRenderBackend(nullptr);
        if (watchingDisplay) stopWatchingForDisplayLoss();
        // The shell's show callback holds the raw window pointer, so it is replaced before the
        // window is destroyed.
        if (window) TextInput::setShell({});
        // Reset by hand because the backend draws into the window, and members are destroyed only
        // after this body, when the window would already be gone.
        backend.reset();
        if (window) SDL_DestroyWindow(window);
        // SDL counts starts of a subsystem, so this gives back just the one that create took.
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

void setError(std::string* error, const std::string& what) {
    if (error) *error = what;
}

// A path asked for in the options wins; the environment variable is read only for Auto. Names
// match exactly, so "SDL" in capitals is warned about and leaves the choice at Auto.
Window::RenderPath chosenPath(Window::RenderPath asked) {
    if (asked != Window::RenderPath::Auto) return asked;
    const char* named = SDL_getenv("TALLOWBRINE_RENDERER");
    const std::string name = named ? named : "";
    if (name == "sdl") return Window::RenderPath::SdlRenderer;
    if (name == "gles") return Window::RenderPath::Gles;
    if (!name.empty()) logWarning("render", "TALLOWBRINE_RENDERER='" + name + "' is neither gles nor sdl; ignored");
    return Window::RenderPath::Auto;
}

// Desktop-sized full screen, so the display's mode stays as it is; the backend letterboxes the
// frame as in any other window size.
void toggleFullScreen(SDL_Window* window) {
    // The desktop flag includes the plain full-screen bit, so either kind of full screen counts as
    // full and is left.
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        logWarning("window", format("cannot %s full screen: %s", full ? "leave" : "enter", SDL_GetError()));
    Director::getInstance()->requestRedraw();
}

// SDL's text input: off until a field opens, so no input method pops up over the game.
void serveTextFields(SDL_Window* window) {
    SDL_StopTextInput();
    TextInput::Shell shell;
    shell.show = [window](Rect fraction, const std::string&, size_t) {
        // The window's size is asked for on every show, since it may have been resized: a field
        // starting at 0.25 of a window 720 wide gets x = 180.
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_Rect area{int(fraction.getMinX() * float(w)), int(fraction.getMinY() * float(h)),
                      int(fraction.size.width * float(w)), int(fraction.size.height * float(h))};
        // Set before text input starts, so that an input method knows where the field is when it
        // opens.
        SDL_SetTextInputRect(&area);
        SDL_StartTextInput();
    };
    shell.hide = [] { SDL_StopTextInput(); };
    TextInput::setShell(std::move(shell));
}

}  // namespace

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
Window::~Window() = default;

std::unique_ptr<Window> Window::create(const Options& options, std::string* error) {
    const Size frame = options.framePixels;
    // The size is later cast to int, so it must be in range and whole: 720.5 is refused, not
    // rounded. NaN fails the comparisons.
    const bool fits = frame.width >= 1 && frame.height >= 1 && frame.width <= kMaxTextureSide &&
                      frame.height <= kMaxTextureSide;
    if (!fits || frame.width != std::floor(frame.width) || frame.height != std::floor(frame.height)) {
        setError(error, format("bad frame size %gx%g", double(frame.width), double(frame.height)));
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->headless = options.headless;
    impl->framePixels = frame;
    std::string why;
    if (options.headless) {
        impl->backend = SdlRenderBackend::createOffscreen(frame, &why);
    } else {
        // startVideo fills in error itself and leaves the subsystem stopped when it fails, so
        // videoStarted must be set only after it succeeds.
        if (!startVideo(error)) return nullptr;
        impl->videoStarted = true;
        Window::RenderPath path = chosenPath(options.renderPath);
        const Uint32 resizeFlag = options.resizable ? SDL_WINDOW_RESIZABLE : 0;
        impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        int(frame.width), int(frame.height), resizeFlag | windowFlagsFor(path));
        // Only Auto falls back; a path asked for by name fails with SDL's error instead. The
        // changed path also tells createWindowBackend which renderer to make for the plain window.
        if (!impl->window && path == Window::RenderPath::Auto) {
            // A video driver without GL (dummy, some remote displays) still opens a plain window.
            path = Window::RenderPath::SdlRenderer;
            impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            int(frame.width), int(frame.height), resizeFlag);
        }
        if (!impl->window) {
            setError(error, std::string("cannot open a window: ") + SDL_GetError());
            return nullptr;
        }
        impl->backend = createWindowBackend(impl->window, frame, path, options.vsync, &why);
        serveTextFields(impl->window);
    }
    // Failures of both the offscreen and the window backend end here. Dropping impl then clears
    // the text shell, closes the window and stops video.
    if (!impl->backend) {
        setError(error, why);
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::hasDisplay() {
    if (!startVideo(nullptr)) return false;
    // Balances the start inside startVideo. Because starts are counted, asking while a window is
    // open does not shut its video down.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

Size Window::largestPortraitFrame(Size usablePixels) {
    // Whole multiples of 9x16 keep the frame exactly 9:16.
    const float byHeight = std::floor(usablePixels.height * 0.9f / 16.0f);
    const float byWidth = std::floor(usablePixels.width / 9.0f);
    // The tighter side decides. For a usable area of 1920x1080, the height gives floor(972 / 16) =
    // 60 and the width floor(1920 / 9) = 213, so the frame is 540x960.
    const float k = std::min(byHeight, byWidth);
    // An area too small for a single step still gets a frame that create accepts.
    if (!(k >= 1)) return {9, 16};
    return {9 * k, 16 * k};
}

Size Window::defaultWindowFrame() {
    if (!startVideo(nullptr)) return {720, 1280};
    SDL_Rect usable{};
    const bool ok = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    // Stopped before the result is checked, so both returns below leave the count balanced.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!ok) return {720, 1280};
    return largestPortraitFrame({float(usable.w), float(usable.h)});
}

bool Window::setIcon(const std::string& pngFile) {
    // Headless there is nothing to set an icon on; that counts as success and the file is not
    // read.
    if (!impl_->window) return true;
#ifdef __EMSCRIPTEN__
    // A page's icons are the manifest's; the window icons are left out of its asset pack.
    (void)pngFile;
#else
    SDL_Surface* icon = IMG_Load(pngFile.c_str());
    if (!icon) {
        logWarning("window", format("cannot read the window icon '%s': %s", pngFile.c_str(), IMG_GetError()));
        return false;
    }
    SDL_SetWindowIcon(impl_->window, icon);
    // SDL keeps its own copy of the icon, so the loaded surface can be freed at once.
    SDL_FreeSurface(icon);
#endif
    return true;
}

bool Window::setDisplayLostHandler(std::function<void()> onLost) {
    const char* driver = impl_->window ? SDL_GetCurrentVideoDriver() : nullptr;
    // Loss is watched for only on X11. False means onLost was not installed and will not be
    // called.
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    // Remembered so that the destructor ends the watch only if one was started.
    impl_->watchingDisplay = watchForDisplayLoss(std::move(onLost));
    return impl_->watchingDisplay;
}

void Window::setTitle(const std::string& title) {
    if (impl_->window) SDL_SetWindowTitle(impl_->window, title.c_str());
}

RenderBackend* Window::getBackend() { return impl_->backend.get(); }

const char* Window::backendName(const RenderBackend* backend) { return backendKind(backend); }

size_t Window::lastDrawCalls(const RenderBackend* backend) { return backendDrawCalls(backend); }

Size Window::getFramePixels() const { return impl_->framePixels; }

bool Window::isHeadless() const { return impl_->headless; }

// Undoes the letterbox, then flips y and divides by the view's scale. With a box at (140, 0) of
// scale 1, a frame 1280 high and 2 pixels per unit, pixel (340, 280) is frame point (200, 280) and
// design point (100, 500). Nothing is clamped, so points in the bars come out beyond the design
// area.
Vec2 Window::windowToDesign(Vec2 windowPixels, Size windowPixelsSize, Size framePixels, const RenderView& view) {
    const Letterbox box = letterboxFor(int(windowPixelsSize.width), int(windowPixelsSize.height),
                                       int(framePixels.width), int(framePixels.height));
    // A scale of zero, as an empty box may have, is replaced by 1 to avoid dividing by zero.
    const float boxScale = box.scale > 0 ? box.scale : 1;
    const Vec2 frame{(windowPixels.x - float(box.x)) / boxScale, (windowPixels.y - float(box.y)) / boxScale};
    const float pixelsPerUnit = view.getScale() > 0 ? view.getScale() : 1;
    return {frame.x / pixelsPerUnit, (framePixels.height - frame.y) / pixelsPerUnit};
}

namespace {

enum class Phase { Began, Moved, Ended, Cancelled };

void queueTouch(Phase phase, int id, Vec2 design) {
    Director* director = Director::getInstance();
    switch (phase) {
        case Phase::Began: director->queueTouchBegan(id, design); break;
        case Phase::Moved: director->queueTouchMoved(id, design); break;
        case Phase::Ended: director->queueTouchEnded(id, design); break;
        case Phase::Cancelled: director->queueTouchCancelled(id, design); break;
    }
}

// Anything but down and up counts as a move, so it must be given finger events only, as pollEvents
// does.
Phase fingerPhase(Uint32 type) {
    if (type == SDL_FINGERDOWN) return Phase::Began;
    return type == SDL_FINGERUP ? Phase::Ended : Phase::Moved;
}

// Escape and the system back key both act as Back. None tells pollEvents to queue nothing.
KeyCode keyFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Back;
        case SDLK_LALT: return KeyCode::LeftAlt;
        default: return KeyCode::None;
    }
}

}  // namespace

bool Window::pollEvents() {
    // Only the event loop below sets quitRequested, so a headless window always reports that it
    // goes on.
    if (impl_->headless) return !impl_->quitRequested;
    const Uint32 windowId = SDL_GetWindowID(impl_->window);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                // Closing the last window makes SDL send a close event and then a quit; the check
                // keeps the Director from being ended twice.
                if (!impl_->quitRequested) Director::getInstance()->end();
                impl_->quitRequested = true;
                break;
            case SDL_WINDOWEVENT:
                // Events of any other SDL window are not ours.
                if (event.window.windowID != windowId) break;
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
                    // The system may have dropped what was on screen; a still frame must be shown again.
                    Director::getInstance()->requestRedraw();
                } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    if (!impl_->quitRequested) Director::getInstance()->end();
                    impl_->quitRequested = true;
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && impl_->mouseDown) {
                    // The release may never reach us; the game must not keep a piece in the air.
                    impl_->mouseDown = false;
                    // The mouse plays as touch 0. With mouseDown already cleared, a release that
                    // does arrive later is dropped by the check on button events.
                    queueTouch(Phase::Cancelled, 0, impl_->lastMouse);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Touch screens also send made-up mouse events; the finger events already count.
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                // Drops a repeated press, and a release whose press was never queued, so began and
                // ended touches stay paired.
                if (down == impl_->mouseDown) break;
                const auto at = impl_->toDesign({float(event.button.x), float(event.button.y)});
                // Empty only when no mapping is possible; a release over the bars still has a
                // point and ends the touch.
                if (!at) break;
                impl_->mouseDown = down;
                impl_->lastMouse = *at;
                queueTouch(down ? Phase::Began : Phase::Ended, 0, *at);
                break;
            }
            case SDL_MOUSEMOTION: {
                // Moves without the button held are hovering, which a touch game has no use for.
                if (event.motion.which == SDL_TOUCH_MOUSEID || !impl_->mouseDown) break;
                const auto at = impl_->toDesign({float(event.motion.x), float(event.motion.y)});
                if (!at) break;
                impl_->lastMouse = *at;
                queueTouch(Phase::Moved, 0, *at);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as shares of the window, 0 to 1: 0.5 across a window
                // 720 wide is 360.
                const Vec2 size = impl_->windowSize();
                const auto at = impl_->toDesign({event.tfinger.x * size.x, event.tfinger.y * size.y});
                if (at) queueTouch(fingerPhase(event.type), int(event.tfinger.fingerId), *at);
                break;
            }
            // The graphics device has lost its contents, so even a still scene has to be drawn
            // again.
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: Director::getInstance()->requestRedraw(); break;
            case SDL_KEYDOWN: {
                const SDL_Keycode sym = event.key.keysym.sym;
                // Key repeats are ignored, or holding F11 would flip the window back and forth.
                // This comes before the text field check so that it works with no field open.
                if (sym == SDLK_F11 && !event.key.repeat) toggleFullScreen(impl_->window);
                if (!Director::getInstance()->getTextInput()->isActive()) break;
                // Repeats are let through here, so holding Backspace goes on erasing.
                if (sym == SDLK_BACKSPACE) Director::getInstance()->queueTextEdit(Director::TextEdit::Erase);
                if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) Director::getInstance()->queueTextEdit(Director::TextEdit::Submit);
                break;
            }
            case SDL_TEXTINPUT:
                // Typed characters arrive here as UTF-8, already composed by the keyboard layout
                // or input method; Backspace and Enter send no text and are taken from key presses
                // above.
                if (Director::getInstance()->getTextInput()->isActive())
                    Director::getInstance()->queueTextEdit(Director::TextEdit::Insert, event.text.text);
                break;
            case SDL_KEYUP: {
                // Acting on the release gives one event for each press, however long the key is
                // held.
                const KeyCode key = keyFor(event.key.keysym.sym);
                if (key != KeyCode::None) Director::getInstance()->queueKeyReleased(key);
                break;
            }
            default: break;
        }
    }
    // Reached only once the queue is empty, so events that came along with a quit have still been
    // handled.
    return !impl_->quitRequested;
}

}  // namespace engine
