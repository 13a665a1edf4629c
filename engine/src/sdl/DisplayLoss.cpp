#include "sdl/DisplayLoss.h"

#include <cstdlib>
#include <utility>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine {
namespace {

// Xlib's own types, kept opaque: SDL loads the library, and so the header is not needed here.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

std::function<void()> g_onLost;
IoErrorHandler g_previous = nullptr;
SetIoErrorHandler g_setHandler = nullptr;

int onIoError(void* display) {
    static bool handling = false;
    if (!handling && g_onLost) {
        handling = true;
        const auto onLost = g_onLost;
        onLost();
    }
    if (g_previous) return g_previous(display);
    std::_Exit(1);
}

SetIoErrorHandler findSetter() {
#ifdef __EMSCRIPTEN__
    return nullptr;
#else
    // Only the library SDL already loaded: a program not on X must not load it.
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return x11 ? reinterpret_cast<SetIoErrorHandler>(::dlsym(x11, "XSetIOErrorHandler")) : nullptr;
#endif
}

}  // namespace

bool watchForDisplayLoss(std::function<void()> onLost) {
    if (!g_setHandler) g_setHandler = findSetter();
    if (!g_setHandler) return false;
    g_onLost = std::move(onLost);
    const IoErrorHandler before = g_setHandler(onIoError);
    if (before != onIoError) g_previous = before;
    return true;
}

void stopWatchingForDisplayLoss() {
    if (g_setHandler) g_setHandler(g_previous);
    g_previous = nullptr;
    g_onLost = nullptr;
}

}  // namespace engine
