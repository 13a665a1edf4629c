/*
 * Drives the game one frame at a time and owns the scene stack. A frame runs the sync callbacks,
 * handed-in work, a pending end or scene switch, queued input, timers and actions, then builds the
 * draw list and empties the autorelease pool. Scene calls just edit the stack and note what comes
 * next; exit, enter and release wait for the switch at a frame's start, so a scene may replace
 * itself from its own callback. Input and work may come from other threads through two queues
 * under a mutex; the remaining state has no lock and belongs to the loop's thread.
 */
#include "engine/Director.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/Action.h"
#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TextInput.h"
#include "engine/Texture.h"

namespace engine {
namespace {

Director* g_director = nullptr;

}  // namespace

// One queued input of any kind. Touches use phase, id and location, keys use key, and text edits
// use edit and text; the other fields keep their defaults.
struct Director::InputEvent {
    enum class Kind { Touch, Key, Text } kind = Kind::Touch;
    EventDispatcher::TouchPhase phase = EventDispatcher::TouchPhase::Began;
    int id = 0;
    Vec2 location;
    KeyCode key = KeyCode::None;
    TextEdit edit = TextEdit::Insert;
    std::string text;

    static InputEvent touch(EventDispatcher::TouchPhase phase, int id, Vec2 location) {
        InputEvent e;
        e.phase = phase;
        e.id = id;
        e.location = location;
        return e;
    }
};

struct Director::Impl {
    std::mutex mutex;  // guards the two queues below; other threads hand work in
    std::vector<std::function<void()>> mainThreadWork;
    std::vector<InputEvent> input;
    // Not covered by the mutex, so syncs are added and removed on the loop's thread.
    std::vector<std::pair<int, std::function<void()>>> frameSyncs;
    int nextSyncId = 1;
    // Scenes taken off the stack; they leave (exit, cleanup, release) when the switch happens.
    std::vector<Scene*> outgoing;
};

Director* Director::getInstance() {
    if (!g_director) {
        // The pointer is set before init() runs, so anything init() calls that asks for the
        // director gets this one instead of creating another.
        g_director = new Director();
        g_director->init();
    }
    return g_director;
}

Director* Director::getInstanceIfExists() { return g_director; }

void Director::reset() {
    delete g_director;
    g_director = nullptr;
}

Director::Director() : impl_(std::make_unique<Impl>()) {}

void Director::init() {
    scheduler_ = std::make_unique<Scheduler>();
    actionManager_ = std::make_unique<ActionManager>();
    eventDispatcher_ = std::make_unique<EventDispatcher>();
    textInput_ = std::make_unique<TextInput>();
    renderer_ = std::make_unique<Renderer>();
    overlayRoot_ = Node::create();
    overlayRoot_->setName("overlay");
    overlayRoot_->setContentSize(getVisibleSize());
    // The overlay belongs to no scene, so no scene switch would enter it; the destructor makes the
    // matching exit.
    overlayRoot_->onEnter();
}

Director::~Director() {
    // Its callbacks belong to nodes about to go; the shell's input closes with it.
    if (textInput_) textInput_->end();
    // Nodes' destructors still reach the scheduler, actions and listeners, so scenes go first.
    auto leave = [this](Scene* scene) {
        // Both scene pointers are cleared before the release, which may delete the scene.
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
        if (runningScene_ == scene) runningScene_ = nullptr;
        if (nextScene_ == scene) nextScene_ = nullptr;
        scene->release();
    };
    // An exit hook may still push or replace a scene; loop until nothing is left.
    while (!impl_->outgoing.empty() || !sceneStack_.empty()) {
        // Works on local copies, so a hook can change the stack or the outgoing list without
        // disturbing this pass. The stack is taken from the top down.
        std::vector<Scene*> scenes;
        scenes.swap(impl_->outgoing);
        scenes.insert(scenes.end(), sceneStack_.rbegin(), sceneStack_.rend());
        sceneStack_.clear();
        for (Scene* scene : scenes) leave(scene);
    }
    runningScene_ = nextScene_ = nullptr;
    if (overlayRoot_) {
        if (overlayRoot_->isRunning()) overlayRoot_->onExit();
        overlayRoot_->cleanup();
        overlayRoot_.reset();
    }
    // Emptied while the dispatcher and action manager still exist, since dying nodes reach for
    // them. The second clear takes whatever the removals in between put in the pool.
    AutoreleasePool::getInstance()->clear();
    eventDispatcher_->removeAllEventListeners();
    actionManager_->removeAllActions();
    view_.reset();
    AutoreleasePool::getInstance()->clear();
    // Whatever dies while the members go must not call back into a half-destroyed director.
    if (g_director == this) g_director = nullptr;
}

// --- view ------------------------------------------------------------------------------------

void Director::setOpenGLView(RenderView* view) {
    view_.reset(view);
    if (overlayRoot_) overlayRoot_->setContentSize(getVisibleSize());
}

// Without a view, layout still gets a usable size of 800 x 1280; setOpenGLView() resizes the
// overlay once the real one is known.
Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(800, 1280); }

// Turns an area measured from the bottom-left into fractions of the frame measured from the
// top-left. In an 800 x 1280 frame, an area at (200, 320) sized 400 x 320 has its top edge at 640
// and gives x 0.25, y 1 - 0.5 = 0.5, width 0.5, height 0.25.
Rect Director::toFrameFraction(const Rect& area) const {
    const Size frame = getVisibleSize();
    // Written as a negation so that a NaN size also yields the empty rectangle, as zero and
    // negative sizes do.
    if (!(frame.width > 0 && frame.height > 0)) return {};
    return {area.getMinX() / frame.width, 1 - area.getMaxY() / frame.height, area.size.width / frame.width,
            area.size.height / frame.height};
}

// --- scenes ----------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logError("director", "runWithScene: scene is null");
        return;
    }
    if (!sceneStack_.empty()) {
        logWarning("director", "runWithScene while a scene runs; replacing it");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logError("director", "replaceScene: scene is null");
        return;
    }
    if (sceneStack_.empty()) {
        pushScene(scene);
        return;
    }
    // Going on would put the same scene both on the stack and in outgoing, and the switch would
    // then clean up the scene that stays.
    if (sceneStack_.back() == scene) return;
    scene->retain();
    // The stack's reference to the old scene moves to outgoing and is released at the switch.
    // Replacing B by C and then C by D within one frame queues both B and C; C was never entered,
    // so it gets cleanup without an exit.
    impl_->outgoing.push_back(sceneStack_.back());
    sceneStack_.back() = scene;
    nextScene_ = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logError("director", "pushScene: scene is null");
        return;
    }
    // A scene held twice would be cleaned up by the first pop while its lower entry still counted
    // on it.
    if (std::find(sceneStack_.begin(), sceneStack_.end(), scene) != sceneStack_.end()) {
        logError("director", "pushScene: the scene is already on the stack");
        return;
    }
    scene->retain();
    sceneStack_.push_back(scene);
    nextScene_ = scene;
}

void Director::popScene() {
    if (sceneStack_.empty()) {
        logError("director", "popScene: no scene to pop");
        return;
    }
    impl_->outgoing.push_back(sceneStack_.back());
    sceneStack_.pop_back();
    if (sceneStack_.empty()) {
        // With no scene to go to, the popped one stays in outgoing. carryOutEnd() exits it if it
        // is running, and the destructor releases it.
        end();
        return;
    }
    nextScene_ = sceneStack_.back();
}

void Director::setNextScene() {
    // Taken and cleared first, so a switch requested by an exit or enter hook below is kept for
    // the next frame.
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    // A pushed-over scene only pauses; replaced and popped ones leave for good.
    if (runningScene_ && runningScene_->isRunning() &&
        std::find(impl_->outgoing.begin(), impl_->outgoing.end(), runningScene_) == impl_->outgoing.end())
        runningScene_->onExit();
    std::vector<Scene*> leaving;
    leaving.swap(impl_->outgoing);
    for (Scene* scene : leaving) {
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
    }
    // Moved on before the releases, as one of them may delete the scene that was running.
    runningScene_ = next;
    for (Scene* scene : leaving) scene->release();
    if (runningScene_ && !runningScene_->isRunning()) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

// Leaves a mark for mainLoop(), so the caller's scene is not torn down underneath it. Called from
// a timer or touch, it takes effect in the next frame; called from a sync or handed-in job, in the
// same one.
void Director::end() {
    if (ended_) return;
    endPending_ = true;
}

void Director::carryOutEnd() {
    endPending_ = false;
    // Exit the scene that is on screen, so it can save, and nothing after it.
    if (runningScene_ && runningScene_->isRunning()) {
        runningScene_->onExit();
        runningScene_->cleanup();
    }
    // Set before the callback, so an end() made inside it does nothing.
    ended_ = true;
    if (onEnd_) {
        // Called through a copy, so the callback may replace onEnd_ while it runs.
        auto callback = onEnd_;
        callback();
    }
}

// --- loop ------------------------------------------------------------------------------------

void Director::mainLoop(float dt) {
    if (!animating_ || ended_) return;
    // A NaN, infinite or negative step still runs a full frame, but with no time passing.
    if (!std::isfinite(dt) || dt < 0) dt = 0;

    // Copied, as a sync may add or remove syncs. One removed during this pass still runs this
    // frame, and one added starts with the next.
    std::vector<std::function<void()>> syncs;
    for (auto& entry : impl_->frameSyncs) syncs.push_back(entry.second);
    for (auto& sync : syncs) sync();

    std::vector<std::function<void()>> work;
    {
        // The lock covers the swap alone. A job may call performInMainThread() itself, which would
        // deadlock if the mutex were still held; what it adds runs next frame.
        std::lock_guard<std::mutex> lock(impl_->mutex);
        work.swap(impl_->mainThreadWork);
    }
    for (auto& job : work) job();

    // Checked before the switch, so a scene still waiting to enter never does once the end is due.
    if (endPending_) {
        carryOutEnd();
        return;
    }
    // Comes before input, so queued touches and keys meet the listeners as they stand after the
    // switch.
    if (nextScene_ || !impl_->outgoing.empty()) setNextScene();

    dispatchQueuedInput();

    scheduler_->update(dt);
    // Actions after the timers: a timer that starts an action sees it move in the same frame.
    actionManager_->update(dt);

    renderer_->beginFrame();
    if (runningScene_) runningScene_->visit(*renderer_, AffineTransform::identity());
    overlayRoot_->visit(*renderer_, AffineTransform::identity());
    if (backend_ && rasterizeEveryFrame_ && view_) {
        // Nothing changed, nothing drawn: a still screen costs only the update and the list.
        const uint64_t generation = Texture2D::contentGeneration();
        // The generation read before rendering is also the one marked as presented, so a texture
        // change made during rendering is not recorded as shown.
        if (renderer_->needsPresent(view_->getFrameSize(), view_->getScale(), generation)) {
            backend_->render(renderer_->drawList(), view_->getFrameSize(), view_->getScale(), Color4B(0, 0, 0, 255));
            backend_->present();
            renderer_->markPresented(view_->getFrameSize(), view_->getScale(), generation);
            ++presentedFrames_;
        }
    }

    // Last in the frame, so autoreleased objects outlive the draw list that may refer to them.
    AutoreleasePool::getInstance()->clear();
    ++totalFrames_;
    totalTime_ += dt;
}

void Director::setRenderBackend(RenderBackend* backend) {
    backend_ = backend;
    renderer_->setDrawsVisibleBoxes(backend && backend->prefersVisibleBoxes());
    // The new backend has shown nothing yet, so an unchanged screen must still be drawn once.
    renderer_->requestRedraw();
}

void Director::requestRedraw() { renderer_->requestRedraw(); }

// --- input and other threads -----------------------------------------------------------------

void Director::queueTouchBegan(int id, Vec2 location) {
    // Touches, keys and text edits share one queue, which keeps their order of arrival.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->input.push_back(InputEvent::touch(EventDispatcher::TouchPhase::Began, id, location));
}

void Director::queueTouchMoved(int id, Vec2 location) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->input.push_back(InputEvent::touch(EventDispatcher::TouchPhase::Moved, id, location));
}

void Director::queueTouchEnded(int id, Vec2 location) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->input.push_back(InputEvent::touch(EventDispatcher::TouchPhase::Ended, id, location));
}

void Director::queueTouchCancelled(int id, Vec2 location) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->input.push_back(InputEvent::touch(EventDispatcher::TouchPhase::Cancelled, id, location));
}

void Director::queueKeyReleased(KeyCode key) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = key;
    impl_->input.push_back(std::move(e));
}

void Director::queueTextEdit(TextEdit edit, std::string text) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.edit = edit;
    e.text = std::move(text);
    impl_->input.push_back(std::move(e));
}

namespace {

void applyTextEdit(TextInput& input, Director::TextEdit edit, const std::string& text) {
    switch (edit) {
    case Director::TextEdit::Insert: input.insert(text); break;
    case Director::TextEdit::Erase: input.erase(); break;
    case Director::TextEdit::Replace: input.replace(text); break;
    case Director::TextEdit::Submit: input.submit(); break;
    case Director::TextEdit::Cancel: input.cancel(); break;
    }
}

}  // namespace

void Director::dispatchQueuedInput() {
    std::vector<InputEvent> events;
    {
        // Swapped out as the work queue is, so a handler may queue input without deadlock; that
        // input waits for the next frame.
        std::lock_guard<std::mutex> lock(impl_->mutex);
        events.swap(impl_->input);
    }
    for (const InputEvent& e : events) {
        // While text input is active, Back cancels it and does not reach the key listeners. This
        // is asked anew for each event, so a second Back in the same batch goes to the listeners
        // once input is inactive.
        if (e.kind == InputEvent::Kind::Text)
            applyTextEdit(*textInput_, e.edit, e.text);
        else if (e.kind == InputEvent::Kind::Key && e.key == KeyCode::Back && textInput_->isActive())
            textInput_->cancel();
        else if (e.kind == InputEvent::Kind::Key)
            eventDispatcher_->dispatchKeyReleased(e.key);
        else
            eventDispatcher_->dispatchTouch(e.phase, e.id, e.location);
    }
}

void Director::performInMainThread(std::function<void()> work) {
    // An empty function would throw when the loop called it.
    if (!work) return;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->mainThreadWork.push_back(std::move(work));
}

int Director::addFrameSync(std::function<void()> sync) {
    // Real ids start at 1, so 0 tells the caller that nothing was added, and passing it to
    // removeFrameSync() removes nothing.
    if (!sync) return 0;
    int id = impl_->nextSyncId++;
    impl_->frameSyncs.emplace_back(id, std::move(sync));
    return id;
}

void Director::removeFrameSync(int id) {
    auto& syncs = impl_->frameSyncs;
    syncs.erase(std::remove_if(syncs.begin(), syncs.end(), [id](const auto& s) { return s.first == id; }),
                syncs.end());
}

}  // namespace engine
