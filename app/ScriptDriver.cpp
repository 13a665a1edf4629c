/*
 * Carries out parsed script commands one after another against the engine's singletons, and writes
 * the director's and the store's state as JSON. ScriptDriver::run passes each command to execute,
 * which answers with an empty string for success or a reason for failure; the first reason stops
 * the script. The driver advances the game only through the FrameClock it was given, and the touch
 * helper input_ calls back into frame() for its steps. After each line that succeeded, a requested
 * end of the run loop is completed before the next line is looked at.
 */
#include "app/ScriptDriver.h"

#include <algorithm>
#include <cmath>

#include "app/Trace.h"
#include "app/WriteFailureWatch.h"
#include "app/desktop/ScoresKeys.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileWrite.h"
#include "engine/HeadlessLoop.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Node.h"
#include "engine/Quoted.h"
#include "engine/Scene.h"
#include "game/progress/GameManager.h"

namespace app {
namespace {

using engine::Director;
using engine::Node;

// A JSON key must be followed by a value, so a missing node is written as null rather than left
// out. The running scene is missing until the first frame.
void writeNodeOrNull(engine::JsonWriter& w, const Node* node) {
    if (node) {
        node->describe(w);
    } else {
        w.Null();
    }
}

}  // namespace

std::string writeTextFile(const std::string& path, const std::string& text) {
    // Made as fopen would make it, for whoever asked for it by name.
    engine::FileWriteOptions options;
    options.mode = 0666;
    return engine::writeFileWhole(path, text, options).error;
}

std::string dumpDirectorJson() {
    Director* director = Director::getInstance();
    rapidjson::StringBuffer buffer;
    engine::JsonWriter w(buffer);
    w.StartObject();
    w.Key("scene");
    engine::Scene* scene = director->getRunningScene();
    if (scene) {
        const std::string type = scene->getTypeName();
        w.String(type.c_str(), static_cast<rapidjson::SizeType>(type.size()));
    } else {
        w.Null();
    }
    w.Key("visibleSize");
    const engine::Size visible = director->getVisibleSize();
    w.StartArray();
    w.Double(visible.width);
    w.Double(visible.height);
    w.EndArray();
    w.Key("root");
    writeNodeOrNull(w, scene);
    w.Key("overlay");
    writeNodeOrNull(w, director->getOverlayRoot());
    w.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

std::string storeJson() {
    rapidjson::StringBuffer buffer;
    engine::JsonWriter w(buffer);
    w.StartObject();
    for (const auto& [key, value] : engine::KeyValueStore::getInstance()->allValues()) {
        w.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        // Tested before the value's type, so the secret is masked whatever it holds. The key
        // itself still appears, which shows that something is stored.
        if (key == desktop::kScoresSecretKey) {
            w.String("***");
        } else if (const int* i = std::get_if<int>(&value)) {
            w.Int(*i);
        } else if (const bool* b = std::get_if<bool>(&value)) {
            w.Bool(*b);
        } else {
            // With int and bool ruled out, a string is what remains; std::get would throw for any
            // other alternative.
            const std::string& s = std::get<std::string>(value);
            w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
        }
    }
    w.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

// The clock and the call log are kept by reference and must outlive the driver. The callback
// inside input_ captures `this`, so the driver must also stay at the address where it was built.
ScriptDriver::ScriptDriver(FrameClock& clock, const CallLog& calls, DriverHooks hooks)
    : clock_(clock), calls_(calls), hooks_(std::move(hooks)) {}

Node* ScriptDriver::findTopmostVisible(const std::string& name) {
    // The overlay is drawn above every scene.
    Director* director = Director::getInstance();
    if (Node* found = engine::findTopmostVisible(director->getOverlayRoot(), name)) return found;
    return engine::findTopmostVisible(director->getRunningScene(), name);
}

int ScriptDriver::run(const std::vector<ScriptCommand>& commands, std::ostream& err) {
    for (const ScriptCommand& command : commands) {
        // The check at the end of the loop body catches an end caused by a line; this one matters
        // when the loop was already over before the first line.
        if (runLoopEnded()) {
            err << "run loop ended at script line " << command.line << "\n";
            return kExitOk;
        }
        std::string failure = execute(command);
        // A save, a screenshot or the trace that failed during the line fails it too.
        if (failure.empty() && hooks_.writeFailures) failure = hooks_.writeFailures->take();
        // A failure is looked at before the end of the run loop, so a line that fails and also
        // asks for an end gives kExitFailed.
        if (!failure.empty()) {
            err << ScriptError{command.line, failure}.toString() << "\n";
            return kExitFailed;
        }
        finishPendingEnd();
        if (runLoopEnded()) {
            err << "run loop ended at script line " << command.line << "\n";
            return kExitOk;
        }
    }
    return kExitOk;
}

bool ScriptDriver::runLoopEnded() const { return Director::getInstance()->isEnded(); }

void ScriptDriver::finishPendingEnd() {
    // An end asked for during a command is carried out by the next frame; run it now so the
    // scene's exit happens within the line that caused it.
    Director* director = Director::getInstance();
    if (director->isEndPending() && !director->isEnded()) clock_.stepFrame();
}

void ScriptDriver::frame() {
    // Does not look at isAnimating or at a pending end, unlike frames(), so a key or a touch still
    // gets its frame in the background. Once the loop has ended it does nothing.
    if (!runLoopEnded()) clock_.stepFrame();
}

void ScriptDriver::frames(int count) {
    Director* director = Director::getInstance();
    // The conditions are tested anew before each step, since any frame may change them. If the
    // tenth of 30 frames asks for an end, the loop returns before the eleventh, and
    // finishPendingEnd runs that one after the command. A count of 0 steps nothing.
    for (int i = 0; i < count; ++i) {
        // In the background the frame loop is stopped: time does not move.
        if (runLoopEnded() || director->isEndPending() || !director->isAnimating()) return;
        clock_.stepFrame();
    }
}

std::string ScriptDriver::capture(const std::string& path) {
    return Director::getInstance()->capturePng(path).error;
}

std::string ScriptDriver::execute(const ScriptCommand& c) {
    Director* director = Director::getInstance();
    // The cases that only read or store something step no frame, so a `dump` or `store` line shows
    // the state the previous line left behind.
    switch (c.kind) {
    case CommandKind::Wait:
        frames(engine::HeadlessLoop::framesFor(c.seconds));
        return {};
    case CommandKind::Tap:
        input_.tap(c.point);
        return {};
    case CommandKind::Drag:
        input_.drag(c.point, c.to, c.seconds);
        return {};
    case CommandKind::Down:
        input_.touchDown(c.point);
        return {};
    case CommandKind::Move:
        input_.touchMove(c.point);
        return {};
    case CommandKind::Up:
        input_.touchUp(c.point);
        return {};
    case CommandKind::Cancel:
        input_.touchCancel(c.point);
        return {};
    case CommandKind::Press: {
        Node* node = findTopmostVisible(c.text);
        if (!node) {
            // The first scene starts running with the first frame, so a press before any frame finds nothing.
            const bool started = director->getRunningScene() != nullptr;
            return "no visible node named " + engine::quoted(c.text) +
                   (started ? "" : " (no scene runs before the first frame; wait first)");
        }
        // The tap goes to the centre of the node's box as an ordinary touch at that point, not to
        // the node directly. A box at (100, 40) that is 60 wide and 20 high is tapped at (130,
        // 50).
        const engine::Rect box = node->getWorldBoundingBox();
        input_.tap({box.getMidX(), box.getMidY()});
        return {};
    }
    case CommandKind::Key:
        // The key is only queued here; the frame after it gives the engine the chance to handle it
        // within this line.
        director->queueKeyReleased(c.key);
        frame();
        return {};
    case CommandKind::VideoComplete:
        // The frame runs with or without a hook, so the line takes the same game time either way.
        if (hooks_.videoComplete) hooks_.videoComplete();
        frame();
        return {};
    case CommandKind::Background:
        if (hooks_.application) hooks_.application->applicationDidEnterBackground();
        return {};
    case CommandKind::Foreground:
        if (hooks_.application) hooks_.application->applicationWillEnterForeground();
        return {};
    case CommandKind::Set: {
        engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
        if (const int* i = std::get_if<int>(&c.value)) {
            store->setIntegerForKey(c.text, *i);
        } else if (const bool* b = std::get_if<bool>(&c.value)) {
            store->setBoolForKey(c.text, *b);
        } else {
            store->setStringForKey(c.text, std::get<std::string>(c.value));
        }
        // A write that failed is kept and tried again by the flush, so the flush answers for
        // both; a value that lives only in memory was not stored either.
        const bool stored = store->flush() && store->isPersistent();
        if (!stored) return "could not store '" + c.text + "': " + store->lastWriteError();
        return {};
    }
    case CommandKind::Capture:
        return capture(c.text);
    case CommandKind::Dump:
        return writeTextFile(c.text, dumpDirectorJson());
    case CommandKind::Store:
        return writeTextFile(c.text, storeJson());
    case CommandKind::Calls:
        return writeTextFile(c.text, calls_.toJson());
    case CommandKind::GameSeed:
        GameManager::getInstance()->setNextGameSeed(c.seed);
        return {};
    case CommandKind::Type:
        // The parser fills the text only for an Insert; enter, backspace and escape arrive with it
        // empty.
        director->queueTextEdit(c.edit, c.text);
        frame();
        return {};
    case CommandKind::ScoresSync:
        // Without a hook the line succeeds at once.
        if (hooks_.scoresSync && !hooks_.scoresSync()) return "the scores service did not finish in time";
        return {};
    }
    // Every case above returns, so this is reached only by a value that is none of the listed
    // kinds. The switch has no default, which lets the compiler warn when a new kind is not
    // handled.
    return {};
}

}  // namespace app
