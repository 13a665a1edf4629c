/*
 * Swaps the stderr descriptor for a memory file while a call runs, then puts it back and returns
 * the text; on other platforms the call simply runs.
 */
#include "sdl/StderrCapture.h"

#include <cstdio>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#define TALLOWBRINE_CAPTURES_STDERR 1
#endif

namespace engine {

#ifdef TALLOWBRINE_CAPTURES_STDERR

std::string captureStderr(const std::function<void()>& call) {
    constexpr size_t kMostBytes = 64 * 1024;
    // Text buffered earlier must reach the real stderr, not the capture.
    std::fflush(stderr);
    // A memory file rather than a pipe: a chatty library can never fill it and block.
    const int memory = ::memfd_create("stderr-capture", MFD_CLOEXEC);
    const int saved = memory >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
    if (saved < 0 || ::dup2(memory, STDERR_FILENO) < 0) {
        if (saved >= 0) ::close(saved);
        if (memory >= 0) ::close(memory);
        call();
        return {};
    }
    call();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text(kMostBytes, '\0');
    // Writing moved the shared file offset to the end, so this reads from 0 explicitly; text
    // beyond the buffer is dropped.
    const ssize_t got = ::pread(memory, text.data(), text.size(), 0);
    ::close(memory);
    text.resize(got > 0 ? size_t(got) : 0);
    return text;
}

#else

std::string captureStderr(const std::function<void()>& call) {
    call();
    return {};
}

#endif

}  // namespace engine
