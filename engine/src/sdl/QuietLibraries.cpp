#include "sdl/QuietLibraries.h"

#include <dlfcn.h>
#include <cstdarg>
#include <mutex>

namespace engine {
namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);
using WaylandLogHandler = void (*)(const char* fmt, va_list args);
using WaylandSetLogHandler = void (*)(WaylandLogHandler);

void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}
void ignoreWayland(const char*, va_list) {}

// Looked up at run time as SDL does, so a machine without the library needs nothing of it. The
// library stays loaded: SDL opens the same one, and the handler must outlive its use.
void* symbolIn(const char* library, const char* name) {
#ifdef __EMSCRIPTEN__
    // The page links no shared libraries, and its dlopen aborts the program instead of failing.
    (void)library;
    (void)name;
    return nullptr;
#endif
    void* handle = ::dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    return handle ? ::dlsym(handle, name) : nullptr;
}

}  // namespace

void quietAudioLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (auto set = reinterpret_cast<AlsaSetErrorHandler>(
                symbolIn("libasound.so.2", "snd_lib_error_set_handler")))
            set(ignoreAlsa);
    });
}

void quietDisplayLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (auto set = reinterpret_cast<WaylandSetLogHandler>(
                symbolIn("libwayland-client.so.0", "wl_log_set_handler_client")))
            set(ignoreWayland);
    });
}

}  // namespace engine
