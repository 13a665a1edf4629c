#pragma once
// Hang-up (a closed terminal, a logout), interrupt and terminate end the run as closing the window
// does: the running scene gets its exit, so the game is saved. Once everything is taken down the
// program dies of the same signal, so its caller still sees how it ended.
#include <csignal>

namespace app {

class StopSignals {
public:
    /// Catches SIGHUP, SIGINT and SIGTERM until destroyed (SDL, which would take the last two
    /// for itself, finds them taken and leaves them). A second one while the first is being
    /// handled ends the program at once.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    /// The first signal caught since the last construction, or 0; still answers after destruction.
    static int caught();

private:
    struct sigaction previous_[3];
};

/// Ends the run loop for a caught signal, with one log line: the next frame carries out the end
/// (also from the background). Nothing when none was caught or the end is already under way.
void endRunOnStopSignal();

/// Dies of `signal` by its default action; returns only if that does not end the process.
void dieOf(int signal);

}  // namespace app
