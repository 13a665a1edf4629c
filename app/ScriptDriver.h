#pragma once
// Carries out a parsed script against the running engine, one 1/60 s frame at a time.
#include <functional>
#include <ostream>
#include <vector>

#include "app/ScriptParser.h"
#include "engine/HeadlessLoop.h"

namespace engine {
class Application;
class Node;
}

namespace app {

class CallLog;
class WriteFailureWatch;

enum ExitCode { kExitOk = 0, kExitBadInput = 2, kExitFailed = 3 };

/// Steps exactly one frame: the scripted clock headless, a paced real frame in a window.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual void stepFrame() = 0;
};

struct DriverHooks {
    engine::Application* application = nullptr;
    /// What `video-complete` reports to the game (the program gives reportVideoComplete).
    std::function<void()> videoComplete;
    /// The game's own writes that failed; one during a line fails that line. Null: not watched.
    WriteFailureWatch* writeFailures = nullptr;
    /// What `scores-sync` waits for: true once the scores client has nothing in flight, false
    /// when its wall-clock time ran out. Empty: nothing to wait for.
    std::function<bool()> scoresSync;
};

class ScriptDriver {
public:
    ScriptDriver(FrameClock& clock, const CallLog& calls, DriverHooks hooks);

    /// Runs every command; stops early (exit 0) when the game ends the run loop, saying at
    /// which line, or with exit 3 when a command cannot be carried out.
    int run(const std::vector<ScriptCommand>& commands, std::ostream& err);

    /// The visible node named `name` drawn last (so the one a tap hits first): the running
    /// scene, then the overlay root drawn above it. Null when there is none.
    static engine::Node* findTopmostVisible(const std::string& name);

private:
    /// Empty on success, else what went wrong.
    std::string execute(const ScriptCommand& command);
    void frame();
    void frames(int count);
    std::string capture(const std::string& path);
    bool runLoopEnded() const;
    void finishPendingEnd();

    FrameClock& clock_;
    const CallLog& calls_;
    DriverHooks hooks_;
    // Touches and taps go through the engine's gestures, a frame of ours at a time (none once
    // the run loop has ended).
    engine::HeadlessLoop input_{[this] { frame(); }};
};

/// Writes the text to the file whole or not at all (engine::writeFileWhole); empty on
/// success, else why not.
std::string writeTextFile(const std::string& path, const std::string& text);

/// {"scene", "visibleSize", "root", "overlay"} of the director as it is now.
std::string dumpDirectorJson();

/// Every stored key with its typed value, as one JSON object.
std::string storeJson();

}  // namespace app
