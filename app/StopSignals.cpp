/*
 * Turns SIGHUP, SIGINT and SIGTERM into a number that ordinary code reads later. The handler only
 * stores the signal; endRunOnStopSignal() picks it up through caught() and asks the Director to
 * end. The constructor saves the earlier signal actions and the destructor puts them back, after
 * which dieOf() can end the process by the same signal.
 */
#include "app/StopSignals.h"

#include <cstring>
#include <string>

#include "engine/Director.h"
#include "engine/Log.h"

namespace app {
namespace {

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM};
// A handler may interrupt any code, so it touches only this flag; logging and ending the run wait
// for endRunOnStopSignal().
volatile std::sig_atomic_t g_caught = 0;

extern "C" void onStopSignal(int signal) {
    if (g_caught) {
        // Asked twice: the save is taking too long for whoever asked.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so this one stays pending and takes
        // effect when the handler returns.
        std::raise(signal);
        return;
    }
    g_caught = signal;
}

const char* nameOf(int signal) {
    switch (signal) {
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}

}  // namespace

StopSignals::StopSignals() {
    g_caught = 0;
    struct sigaction action {};
    // sa_flags stays zero, without SA_RESTART, so a blocking system call may now fail with EINTR
    // and its caller must retry.
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

int StopSignals::caught() { return g_caught; }

void endRunOnStopSignal() {
    const int signal = StopSignals::caught();
    engine::Director* director = engine::Director::getInstanceIfExists();
    if (!signal || !director || director->isEnded() || director->isEndPending()) return;
    engine::logInfo("program", std::string(nameOf(signal)) + ": ending the run as a close does, so the game is saved");
    director->end();
    // From the background too: the end needs a frame.
    director->startAnimation();
}

void dieOf(int signal) {
    std::signal(signal, SIG_DFL);
    // A blocked signal would only become pending and raise() would return, so it is unblocked
    // first.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
}

}  // namespace app
