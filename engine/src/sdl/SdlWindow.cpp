#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Window.h"
#include "sdl/SdlRenderBackend.h"
#include "sdl/SdlVideoStart.h"
#include "sdl/SdlWindowBackend.h"

namespace engine {

struct Window::Impl {
    bool headless = true;
    Size framePixels;
    SDL_Window* window = nullptr;
    std::unique_ptr<RenderBackend> backend;
    bool videoStarted = false;
    bool quitRequested = false;
    bool mouseDown = false;
    Vec2 lastMouse;  // frame pixels

    ~Impl() {
        // The Director must not keep drawing through a backend that is gone.
        Director* director = Director::getInstanceIfExists();
        if (director && backend && director->getRenderBackend() == backend.get()) director->setRenderBackend(nullptr);
        backend.reset();
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

void setError(std::string* error, const std::string& what) {
    if (error) *error = what;
}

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
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        logWarning("window", format("cannot %s full screen: %s", full ? "leave" : "enter", SDL_GetError()));
    Director::getInstance()->requestRedraw();
}

}  // namespace

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::create(const Options& options, std::string* error) {
    const Size frame = options.framePixels;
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
        if (!startVideo(error)) return nullptr;
        impl->videoStarted = true;
        Window::RenderPath path = chosenPath(options.renderPath);
        const Uint32 resizeFlag = options.resizable ? SDL_WINDOW_RESIZABLE : 0;
        impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        int(frame.width), int(frame.height), resizeFlag | windowFlagsFor(path));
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
    }
    if (!impl->backend) {
        setError(error, why);
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::hasDisplay() {
    if (!startVideo(nullptr)) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

Size Window::largestPortraitFrame(Size usablePixels) {
    // Whole multiples of 9x16 keep the frame exactly 9:16.
    const float byHeight = std::floor(usablePixels.height * 0.9f / 16.0f);
    const float byWidth = std::floor(usablePixels.width / 9.0f);
    const float k = std::min(byHeight, byWidth);
    if (!(k >= 1)) return {9, 16};
    return {9 * k, 16 * k};
}

Size Window::defaultWindowFrame() {
    if (!startVideo(nullptr)) return {720, 1280};
    SDL_Rect usable{};
    const bool ok = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!ok) return {720, 1280};
    return largestPortraitFrame({float(usable.w), float(usable.h)});
}

bool Window::setIcon(const std::string& pngFile) {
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
    SDL_FreeSurface(icon);
#endif
    return true;
}

RenderBackend* Window::getBackend() { return impl_->backend.get(); }

const char* Window::backendName(const RenderBackend* backend) { return backendKind(backend); }

size_t Window::lastDrawCalls(const RenderBackend* backend) { return backendDrawCalls(backend); }

Size Window::getFramePixels() const { return impl_->framePixels; }

bool Window::isHeadless() const { return impl_->headless; }

Vec2 Window::windowToDesign(Vec2 windowPixels, Size windowPixelsSize, Size framePixels, const RenderView& view) {
    const Letterbox box = letterboxFor(int(windowPixelsSize.width), int(windowPixelsSize.height),
                                       int(framePixels.width), int(framePixels.height));
    const float boxScale = box.scale > 0 ? box.scale : 1;
    const Vec2 frame{(windowPixels.x - float(box.x)) / boxScale, (windowPixels.y - float(box.y)) / boxScale};
    const float pixelsPerUnit = view.getScale() > 0 ? view.getScale() : 1;
    return {frame.x / pixelsPerUnit, (framePixels.height - frame.y) / pixelsPerUnit};
}

namespace {

// SDL's logical size has already undone the letterbox for mouse and finger events, so their
// coordinates are frame pixels: the frame is the "window" here.
enum class Phase { Began, Moved, Ended, Cancelled };

void queueTouch(Phase phase, int id, Vec2 framePoint, Size frame) {
    Director* director = Director::getInstance();
    const RenderView* view = director->getOpenGLView();
    if (!view) return;
    const Vec2 design = Window::windowToDesign(framePoint, frame, frame, *view);
    switch (phase) {
        case Phase::Began: director->queueTouchBegan(id, design); break;
        case Phase::Moved: director->queueTouchMoved(id, design); break;
        case Phase::Ended: director->queueTouchEnded(id, design); break;
        case Phase::Cancelled: director->queueTouchCancelled(id, design); break;
    }
}

Phase fingerPhase(Uint32 type) {
    if (type == SDL_FINGERDOWN) return Phase::Began;
    return type == SDL_FINGERUP ? Phase::Ended : Phase::Moved;
}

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
    if (impl_->headless) return !impl_->quitRequested;
    const Size frame = impl_->framePixels;
    const Uint32 windowId = SDL_GetWindowID(impl_->window);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                if (!impl_->quitRequested) Director::getInstance()->end();
                impl_->quitRequested = true;
                break;
            case SDL_WINDOWEVENT:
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
                    queueTouch(Phase::Cancelled, 0, impl_->lastMouse, frame);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Touch screens also send made-up mouse events; the finger events already count.
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                if (down == impl_->mouseDown) break;
                impl_->mouseDown = down;
                impl_->lastMouse = {float(event.button.x), float(event.button.y)};
                queueTouch(down ? Phase::Began : Phase::Ended, 0, impl_->lastMouse, frame);
                break;
            }
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID || !impl_->mouseDown) break;
                impl_->lastMouse = {float(event.motion.x), float(event.motion.y)};
                queueTouch(Phase::Moved, 0, impl_->lastMouse, frame);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                queueTouch(fingerPhase(event.type), int(event.tfinger.fingerId),
                           {event.tfinger.x * frame.width, event.tfinger.y * frame.height}, frame);
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: Director::getInstance()->requestRedraw(); break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) toggleFullScreen(impl_->window);
                break;
            case SDL_KEYUP: {
                const KeyCode key = keyFor(event.key.keysym.sym);
                if (key != KeyCode::None) Director::getInstance()->queueKeyReleased(key);
                break;
            }
            default: break;
        }
    }
    return !impl_->quitRequested;
}

}  // namespace engine
