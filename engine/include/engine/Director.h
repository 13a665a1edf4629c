#pragma once
// The director owns the frame loop and the scene stack. A frame is:
// input events → scheduler (timers, then actions) → draw list → autorelease drain.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class RenderBackend;
class Renderer;
class Scene;
class Scheduler;
class TextInput;

enum class ResolutionPolicy { FixedWidth };

/// The render view: the frame in pixels and its design resolution. The desktop program makes
/// one (a window or an offscreen surface); the game only names it and sets the resolution.
class RenderView : public Ref {
public:
    static RenderView* create(const std::string& name, Size framePixels = {720, 1280});
    const std::string& getViewName() const { return name_; }
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frameSize_; }
    /// Fixed width: the design width always spans the frame; the visible height is the frame
    /// height divided by (frame width / design width), rounded up.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    Size getVisibleSize() const { return visibleSize_; }
    /// Pixels per design unit.
    float getScale() const { return scale_; }
    /// Window pixels (y down, origin top-left) → design units (y up).
    Vec2 framePixelsToDesign(Vec2 pixels) const;
    void setFrameZoomFactor(float zoom) { zoom_ = zoom; }
    float getFrameZoomFactor() const { return zoom_; }

private:
    RenderView() = default;
    void recompute();
    std::string name_;
    Size frameSize_;
    Size designSize_{800, 1280};
    Size visibleSize_{800, 1280};
    float scale_ = 1;
    float zoom_ = 1;
};

enum class KeyCode { None, Back, LeftAlt, Other };

class Director {
public:
    static Director* getInstance();
    /// Tears down every scene, timer, action and listener; the next getInstance() starts fresh.
    static void reset();
    /// The director if one exists, without creating it (for destructors that run late).
    static Director* getInstanceIfExists();

    // --- view and resolution -----------------------------------------------------------------
    RenderView* getOpenGLView() const { return view_.get(); }
    void setOpenGLView(RenderView* view);
    Size getVisibleSize() const;
    /// A design-unit area (y up) as a fraction of the visible frame from its top left (0..1), as
    /// a shell lays its own elements over the frame.
    Rect toFrameFraction(const Rect& area) const;
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    Size getWinSize() const { return getVisibleSize(); }
    void setContentScaleFactor(float f) { contentScaleFactor_ = f; }
    /// Atlas pixels per design unit (2.0: a 320-pixel frame is 160 units).
    float getContentScaleFactor() const { return contentScaleFactor_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }

    // --- scenes ------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    /// The new scene takes over at the start of the next frame; the old one gets its exit.
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const { return runningScene_; }
    /// Ends the main loop; the running scene gets its exit (so it can save) at the next frame.
    void end();
    bool isEnded() const { return ended_; }
    /// end() was called and the next frame carries it out.
    bool isEndPending() const { return endPending_; }
    /// Invoked once the end has been carried out (the shell exits its loop).
    void setOnEnd(std::function<void()> callback) { onEnd_ = std::move(callback); }

    /// Nodes drawn above every scene and asked for touches first; survives scene changes.
    Node* getOverlayRoot() const { return overlayRoot_.get(); }

    // --- loop --------------------------------------------------------------------------------
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    /// One frame of dt seconds. Does nothing while the animation is stopped.
    void mainLoop(float dt);
    uint64_t getTotalFrames() const { return totalFrames_; }
    double getTotalTime() const { return totalTime_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    /// The field the player types into, when the game has opened one.
    TextInput* getTextInput() const { return textInput_.get(); }
    Renderer* getRenderer() const { return renderer_.get(); }

    /// The drawing backend (SDL); without one, frames still build their draw list.
    void setRenderBackend(RenderBackend* backend);
    RenderBackend* getRenderBackend() const { return backend_; }
    /// When false (headless), frames build the draw list but are rasterised only on demand.
    void setRasterizeEveryFrame(bool every) { rasterizeEveryFrame_ = every; }
    bool isRasterizingEveryFrame() const { return rasterizeEveryFrame_; }
    /// Frames drawn and shown since start; a frame that would show what is already on screen
    /// is neither drawn nor shown.
    uint64_t getPresentedFrames() const { return presentedFrames_; }
    /// The next frame is drawn and shown even if nothing in it changed (the window was
    /// uncovered, resized, or its GL context replaced).
    void requestRedraw();
    /// Rasterises the current draw list now (for captures and pixel tests).
    bool rasterize();
    /// Draws the current frame and writes it as a PNG; the callback gets (success, path).
    void captureScreen(const std::string& path, std::function<void(bool, const std::string&)> done);
    struct CaptureResult {
        bool ok = false;
        /// The file written.
        std::string path;
        /// Empty when ok.
        std::string error;
    };
    /// Draws the current frame and writes it as a PNG now, replacing a regular file at `path`
    /// (never a FIFO, a device or a folder). With `newFileOnly`, nothing at all is replaced: a
    /// taken name gets a suffix before its extension ("shot-2.png", "shot-3.png"...).
    CaptureResult capturePng(const std::string& path, bool newFileOnly = false);

    // --- input (design units, y up); queued and dispatched at the start of the next frame -----
    void queueTouchBegan(int id, Vec2 location);
    void queueTouchMoved(int id, Vec2 location);
    void queueTouchEnded(int id, Vec2 location);
    void queueTouchCancelled(int id, Vec2 location);
    /// While a text field is open, Back cancels it instead of reaching the key listeners.
    void queueKeyReleased(KeyCode key);
    /// The page's script sends these by number: keep their order.
    enum class TextEdit { Insert, Erase, Replace, Submit, Cancel };
    /// An edit of the open text field (the text for Insert and Replace); none open: ignored.
    void queueTextEdit(TextEdit edit, std::string text = {});
    /// Dispatches queued input now (mainLoop does this first).
    void dispatchQueuedInput();

    /// Work handed to the main thread by other threads; runs at the start of each frame.
    void performInMainThread(std::function<void()> work);
    /// Runs at the start of every frame, before the main-thread work (e.g. a headless frame
    /// waiting for the image loads started before it). Returns an id for removeFrameSync.
    int addFrameSync(std::function<void()> sync);
    void removeFrameSync(int id);

private:
    Director();
    ~Director();
    void init();
    void setNextScene();
    void carryOutEnd();
    struct InputEvent;
    struct Impl;
    std::unique_ptr<Impl> impl_;

    RefPtr<RenderView> view_;
    float contentScaleFactor_ = 1.0f;
    double animationInterval_ = 1.0 / 60;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    std::vector<Scene*> sceneStack_;
    RefPtr<Node> overlayRoot_;
    bool ended_ = false;
    bool endPending_ = false;
    bool animating_ = true;
    bool rasterizeEveryFrame_ = true;
    uint64_t totalFrames_ = 0;
    uint64_t presentedFrames_ = 0;
    double totalTime_ = 0;
    std::function<void()> onEnd_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<TextInput> textInput_;
    std::unique_ptr<Renderer> renderer_;
    RenderBackend* backend_ = nullptr;
};

}  // namespace engine
