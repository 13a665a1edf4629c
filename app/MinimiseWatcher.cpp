#include "app/MinimiseWatcher.h"

#include <SDL.h>

#include "engine/Application.h"

namespace app {
namespace {

// SDL calls watches as events are queued, which happens on the main thread as the window
// pumps its events, so the hooks run where the game expects them.
int watchWindowEvents(void* userdata, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 1;
    auto* watcher = static_cast<MinimiseWatcher*>(userdata);
    if (event->window.event == SDL_WINDOWEVENT_MINIMIZED) watcher->onMinimised();
    if (event->window.event == SDL_WINDOWEVENT_RESTORED) watcher->onRestored();
    return 1;
}

}  // namespace

MinimiseWatcher::MinimiseWatcher(engine::Application* application) : application_(application) {
    SDL_AddEventWatch(watchWindowEvents, this);
}

MinimiseWatcher::~MinimiseWatcher() { SDL_DelEventWatch(watchWindowEvents, this); }

void MinimiseWatcher::onMinimised() {
    // SDL may repeat an event; the game must see one background per minimise.
    if (background_ || !application_) return;
    background_ = true;
    application_->applicationDidEnterBackground();
}

void MinimiseWatcher::onRestored() {
    // RESTORED also follows un-maximising, which was never a background.
    if (!background_ || !application_) return;
    background_ = false;
    application_->applicationWillEnterForeground();
}

}  // namespace app
