#include "app/ProgramRunner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/AssetsFolder.h"
#include "app/DataFolder.h"
#include "app/MinimiseWatcher.h"
#include "app/PlatformSetup.h"
#include "app/ScriptDriver.h"
#include "app/ScriptParser.h"
#include "app/StopSignals.h"
#include "app/Trace.h"
#include "app/WriteFailureWatch.h"
#include "engine/AssetFailure.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EngineContext.h"
#include "engine/FileUtils.h"
#include "engine/HeadlessLoop.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Quoted.h"
#include "engine/Random.h"
#include "engine/Window.h"

namespace app {
namespace {

using engine::Director;

constexpr engine::Size kHeadlessFrame{720, 1280};

// A file the game cannot go on without is missing or damaged: a scripted run has nothing left
// to do, and stops after the frame that found it.
struct AssetMissing {
    std::string line;
};

void stopIfAssetMissing(const std::optional<std::string>& brokenAsset) {
    if (brokenAsset) throw AssetMissing{"cannot go on: " + engine::quotedPath(*brokenAsset) + " is missing or damaged"};
}

class HeadlessClock : public FrameClock {
public:
    explicit HeadlessClock(const std::optional<std::string>& brokenAsset) : brokenAsset_(brokenAsset) {}

    void stepFrame() override {
        endRunOnStopSignal();
        loop_.stepFrame();
        stopIfAssetMissing(brokenAsset_);
    }

private:
    engine::HeadlessLoop loop_;
    const std::optional<std::string>& brokenAsset_;
};

// Real frames at the director's interval; a frame that ran late is not made up for.
class WindowClock : public FrameClock {
public:
    explicit WindowClock(engine::Window& window, const std::optional<std::string>* brokenAsset = nullptr)
        : window_(window), brokenAsset_(brokenAsset), next_(std::chrono::steady_clock::now()) {}

    void stepFrame() override {
        window_.pollEvents();
        endRunOnStopSignal();
        Director* director = Director::getInstance();
        const double interval = director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60;
        director->mainLoop(static_cast<float>(interval));
        if (brokenAsset_) stopIfAssetMissing(*brokenAsset_);
        next_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(interval));
        const auto now = std::chrono::steady_clock::now();
        if (next_ > now) {
            std::this_thread::sleep_until(next_);
        } else {
            next_ = now;
        }
    }

private:
    engine::Window& window_;
    // Null when the run goes on whatever is missing (a window without a script keeps its splash).
    const std::optional<std::string>* brokenAsset_;
    std::chrono::steady_clock::time_point next_;
};

void runWindowUntilEnd(engine::Window& window) {
    WindowClock clock(window);
    Director* director = Director::getInstance();
    // After a close the loop keeps going until the end is carried out, so the scene can save.
    while (!director->isEnded()) {
        endRunOnStopSignal();
        if (director->isEndPending() && !director->isAnimating()) {
            // Closed while in the background: the frame loop must run once more to carry out the end.
            director->startAnimation();
        }
        if (!director->isAnimating()) {
            window.pollEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            continue;
        }
        clock.stepFrame();
    }
}

// Everything runProgram set up; the engine's context takes it down in its one order.
struct Session {
    // Released last, once nothing writes to the data folder any more.
    std::unique_ptr<DataFolderLock> lock;
    // Before the members below, so it goes after them: its tear-down still finds them.
    engine::EngineContext context;
    CallLog calls;
    WriteFailureWatch writeFailures;
    std::unique_ptr<engine::Application> application;
    std::unique_ptr<MinimiseWatcher> minimiseWatcher;
    // The full path of the first asset the game could not go on without.
    std::optional<std::string> brokenAsset;

    Session() {
        context.addTeardownStep("application", [this] { application.reset(); });
        engine::setAssetFailureListener([this](const std::string& file) { onAssetFailure(file); });
    }
    ~Session() {
        engine::setAssetFailureListener({});
        // What watches the program goes before what it watches.
        calls.detach();
        minimiseWatcher.reset();
        context.tearDown();
    }

    // The window keeps its splash; its title says which file is at fault, as the log does.
    void onAssetFailure(const std::string& file) {
        if (brokenAsset) return;
        brokenAsset = engine::FileUtils::getInstance()->fullPathForFilename(file);
        if (engine::Window* window = context.getWindow()) window->setTitle("Tallowbrine: cannot load " + file);
    }
};

// Ends the run as closing the window would: the running scene gets its exit, so it saves.
void endLikeAClose(FrameClock& clock) {
    Director* director = Director::getInstance();
    if (director->isEnded()) return;
    director->end();
    // A script may end in the background; the end still needs its frame.
    director->startAnimation();
    clock.stepFrame();
}

}  // namespace

std::string currentExecutablePath() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

namespace {

// The whole script is parsed before anything runs, so a bad line changes nothing.
bool loadScript(const std::string& path, std::vector<ScriptCommand>& commands, std::ostream& err) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        err << "cannot read script " << engine::quotedPath(path) << ": it is a folder\n";
        return false;
    }
    std::string why;
    const auto text = readScriptFile(path, &why);
    if (!text) {
        err << why << "\n";
        return false;
    }
    ParsedScript parsed = parseScript(*text);
    if (parsed.error) {
        err << parsed.error->toString() << "\n";
        return false;
    }
    commands = std::move(parsed.commands);
    for (ScriptCommand& command : commands) {
        if (command.kind == CommandKind::Capture || command.kind == CommandKind::Dump ||
            command.kind == CommandKind::Store || command.kind == CommandKind::Calls)
            command.text = absolutePath(command.text);
    }
    return true;
}

bool setUpFiles(const RunConfig& config, std::ostream& err) {
    const Options& options = config.options;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string exe = config.executablePath.empty() ? currentExecutablePath() : config.executablePath;
    const AssetsFolder assets = findAssetsFolder(options.assetsDir, exe);
    if (assets.dir.empty()) {
        err << assets.error << "\n";
        return false;
    }
    files->setAssetsRoot(absolutePath(assets.dir));
    if (options.dataDir.empty()) {
        // getWritablePath() says why in its own line when it cannot make the default folder.
        if (!engine::FileUtils::createDirectory(files->getWritablePath())) return false;
    } else if (!engine::FileUtils::createDirectory(options.dataDir)) {
        err << "cannot create the data directory " << engine::quotedPath(options.dataDir) << "\n";
        return false;
    } else {
        files->setWritablePath(options.dataDir);
    }
    std::string dir = files->getWritablePath();
    if (dir.size() > 1) dir.pop_back();
    // Refused here rather than played in a session that silently keeps nothing.
    if (const std::string problem = engine::KeyValueStore::pathProblem(files->getWritablePath() + "store.sqlite");
        !problem.empty()) {
        err << "the data folder " << engine::quotedPath(dir) << " cannot hold the store: " << problem
            << "; choose a shorter --data-dir\n";
        return false;
    }
    warnIfFolderIsOpen(dir);
    return true;
}

engine::Size framePixelsFor(const Options& options) {
    if (options.framePixels) return *options.framePixels;
    return options.headless ? kHeadlessFrame : engine::Window::defaultWindowFrame();
}

// The X server went away under the window: nothing can be drawn any more, and the process ends
// when this returns. The running scene still gets its exit first, so the game is saved as on a
// close; only then does the program end, with the failure code.
[[noreturn]] void saveAndEndOnDisplayLoss() {
    engine::logError("window", "the display went away; the game is saved and the program ends");
    Director* director = Director::getInstance();
    director->setRenderBackend(nullptr);
    if (!director->isEnded()) {
        director->end();
        director->startAnimation();
        director->mainLoop(0);
    }
    std::fflush(nullptr);
    std::_Exit(kExitFailed);
}

// Window, sound, platform side and render view, in the order each needs the one before.
bool setUpEngine(Session& session, const RunConfig& config, std::ostream& err) {
    const Options& options = config.options;
    engine::Window::Options windowOptions;
    windowOptions.resizable = config.resizableWindow;
    windowOptions.headless = options.headless;
    windowOptions.title = "Tallowbrine";
    windowOptions.framePixels = framePixelsFor(options);
    std::string why;
    session.context.setWindow(engine::Window::create(windowOptions, &why));
    engine::Window* window = session.context.getWindow();
    if (!window) {
        err << why << "\n";
        return false;
    }
    if (config.textFields && !options.headless) engine::TextInput::setShell(*config.textFields);
    window->setIcon(engine::FileUtils::getInstance()->fullPathForFilename("icons/tallowbrine-64.png"));
    window->setDisplayLostHandler(saveAndEndOnDisplayLoss);
    engine::AudioEngine::setBackend(options.headless || options.mute ? engine::createSilentAudioBackend()
                                                                     : engine::Window::createMixerAudioBackend());
    installDesktopPlatform(options, config.openUrl);
    Director* director = Director::getInstance();
    director->setOpenGLView(engine::RenderView::create("Tallowbrine", windowOptions.framePixels));
    director->setRenderBackend(window->getBackend());
    // Headless frames rasterise only when a picture is asked for.
    director->setRasterizeEveryFrame(!options.headless);
    if (!options.headless) session.minimiseWatcher = std::make_unique<MinimiseWatcher>(session.application.get());
    return true;
}

int runScript(Session& session, const RunConfig& config, const std::vector<ScriptCommand>& commands, std::ostream& err) {
    std::unique_ptr<FrameClock> clock;
    if (config.options.headless) {
        clock = std::make_unique<HeadlessClock>(session.brokenAsset);
    } else {
        clock = std::make_unique<WindowClock>(*session.context.getWindow(), &session.brokenAsset);
    }
    DriverHooks hooks;
    hooks.application = session.application.get();
    hooks.videoComplete = config.videoComplete ? config.videoComplete : reportVideoComplete;
    hooks.writeFailures = &session.writeFailures;
    hooks.scoresSync = waitForScores;
    ScriptDriver driver(*clock, session.calls, std::move(hooks));
    try {
        const int code = driver.run(commands, err);
        if (code != kExitOk) return code;
        endLikeAClose(*clock);
        // The scene's exit saves the game once more.
        if (const std::string failure = session.writeFailures.take(); !failure.empty()) {
            err << "at the end of the script: " << failure << "\n";
            return kExitFailed;
        }
        return kExitOk;
    } catch (const AssetMissing& missing) {
        err << missing.line << "\n";
        return kExitBadInput;
    }
}

}  // namespace

namespace {

// Everything before the run loop. Answers kExitOk with a launched session, else the exit code.
int launch(std::unique_ptr<Session>& session, const RunConfig& config, std::ostream& err) {
    const Options& options = config.options;
    if (!options.headless && !engine::Window::hasDisplay()) {
        err << "no display to open a window on; run with --headless\n";
        return kExitBadInput;
    }
    if (!config.makeApplication) {
        err << "no application to run\n";
        return kExitBadInput;
    }
    if (!setUpFiles(config, err)) return kExitBadInput;
    if (options.seed) engine::Random::seed(*options.seed);

    session = std::make_unique<Session>();
    std::string why;
    session->lock = DataFolderLock::acquire(engine::FileUtils::getInstance()->getWritablePath(), &why);
    if (!session->lock) {
        err << why << "\n";
        return kExitBadInput;
    }
    // A trace that cannot be written is a file that could not be written, as for the script's own.
    if (!options.traceFile.empty() && !session->calls.openTrace(options.traceFile, &why)) {
        err << why << "\n";
        return kExitFailed;
    }
    session->calls.setKeepInMemory(!options.scriptFile.empty());
    session->calls.attach();

    // The application first: its context attributes come before the window exists.
    session->application = config.makeApplication();
    if (!session->application) {
        err << "the application could not be created\n";
        return kExitFailed;
    }
    session->application->initGLContextAttrs();
    if (!setUpEngine(*session, config, err)) return kExitBadInput;
    if (!session->application->applicationDidFinishLaunching()) {
        err << "the application did not launch\n";
        return kExitFailed;
    }
    if (engine::KeyValueStore* store = engine::KeyValueStore::getInstance(); !store->isPersistent()) {
        err << "cannot keep anything in the data folder: " << engine::quotedPath(store->getPath())
            << " cannot be used (the line above says why)\n";
        return kExitBadInput;
    }
    return kExitOk;
}

RunConfig withAbsolutePathsIn(const RunConfig& given) {
    RunConfig config = given;
    config.options = withAbsolutePaths(given.options);
    return config;
}

}  // namespace

int runProgram(const RunConfig& given, std::ostream& err) {
    const StopSignals stopSignals;
    const RunConfig config = withAbsolutePathsIn(given);
    const Options& options = config.options;
    std::vector<ScriptCommand> commands;
    const bool scripted = !options.scriptFile.empty();
    if (scripted && !loadScript(options.scriptFile, commands, err)) return kExitBadInput;
    std::unique_ptr<Session> session;
    if (const int code = launch(session, config, err); code != kExitOk) return code;
    if (scripted) return runScript(*session, config, commands, err);
    if (!options.headless) runWindowUntilEnd(*session->context.getWindow());
    if (const std::string failure = session->writeFailures.take(); !failure.empty()) {
        err << failure << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

struct SteppedGame::State {
    std::unique_ptr<Session> session;
};

SteppedGame::SteppedGame(std::unique_ptr<State> state) : state_(std::move(state)) {}
SteppedGame::~SteppedGame() = default;

bool SteppedGame::stepFrame(float dt) {
    Director* director = Director::getInstance();
    if (director->isEnded()) return false;
    // Closed while in the background: the frame loop must run once more to carry out the end.
    if (director->isEndPending() && !director->isAnimating()) director->startAnimation();
    state_->session->context.getWindow()->pollEvents();
    if (director->isAnimating()) director->mainLoop(dt);
    return !director->isEnded();
}

void SteppedGame::enterBackground() {
    if (auto& watcher = state_->session->minimiseWatcher) watcher->onMinimised();
}

void SteppedGame::enterForeground() {
    if (auto& watcher = state_->session->minimiseWatcher) watcher->onRestored();
}

std::unique_ptr<SteppedGame> startSteppedGame(const RunConfig& given, std::ostream& err, int* exitCode) {
    auto state = std::make_unique<SteppedGame::State>();
    int code = kExitBadInput;
    if (given.options.headless || !given.options.scriptFile.empty()) {
        err << "a stepped game runs in a window, without a script\n";
    } else {
        code = launch(state->session, withAbsolutePathsIn(given), err);
    }
    if (exitCode) *exitCode = code;
    if (code != kExitOk) return nullptr;
    return std::make_unique<SteppedGame>(std::move(state));
}

}  // namespace app
