// Minimising the window runs the background hook once; restoring runs the foreground hook.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/MinimiseWatcher.h"
#include "engine/Application.h"

namespace {

// Feeds made-up SDL window events to a watcher and reads back which application hooks ran, and in
// what order, from the letters HookCounter adds to its log. No event loop runs between a push and
// the check, so the watcher has to react during the push itself. SDL's event subsystem must be up
// before the first push.
class HookCounter : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { log += "B"; }
    void applicationWillEnterForeground() override { log += "F"; }
    std::string log;
};

void pushWindowEvent(Uint8 which) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = which;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST(MinimiseWatcher, MinimiseAndRestoreRunTheHooksOnce) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    struct Case {
        std::vector<Uint8> events;
        const char* hooks;
    };
    const Case cases[] = {
        {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, "BF"},
        {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, "BF"},
        // Restoring from a maximised window was never a background.
        {{SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_LOST}, ""},
        {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MINIMIZED}, "BFB"},
    };
    for (const Case& c : cases) {
        HookCounter app;
        {
            app::MinimiseWatcher watcher(&app);
            for (Uint8 e : c.events) pushWindowEvent(e);
        }
        // Gone with the watcher: later events reach nobody.
        pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
        // Both kinds are needed: after "BF" a watcher still listening would add a B here, after
        // "BFB" an F on the restore.
        pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
        EXPECT_EQ(app.log, c.hooks);
        // The pushed events are still queued, so they are dropped before the next case.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
