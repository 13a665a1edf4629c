// Every file a scripted run writes, and the saves of the game under it: what is not a file is
// never written, a write that fails keeps the old file and fails the run with exit 3 at its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/ProgramRunner.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "support/EngineReset.h"
#include "support/FileSizeLimit.h"
#include "support/NotFiles.h"

namespace {

namespace fs = std::filesystem;

// The scene's exit saves, as the play scene's does.
class SavingScene : public engine::Scene {
public:
    static SavingScene* create() { return engine::createAndInit(new SavingScene()); }
    bool init() override {
        if (!Scene::init()) return false;
        addChild(engine::LayerColor::create({40, 90, 200, 255}));
        return true;
    }
    // Runs when the scene is taken down, which for a scripted run is after its last line. A save
    // that fails here belongs to no line, hence the separate wording expected in the last test.
    void onExit() override {
        engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
        store->setIntegerForKey("saved_on_exit", 1);
        // The flush pushes the value out to disk at once, so a write error shows up at this point.
        store->flush();
        Scene::onExit();
    }
};

class SavingApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        engine::Director* director = engine::Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::FixedWidth);
        director->runWithScene(SavingScene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// A file that is missing or cannot be opened gives an empty string, so comparing with the old
// content also catches a file that was removed.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using testsupport::Planted;
using testsupport::thingsThatAreNotFiles;

struct RunResult {
    // Stays -1 until runProgram returns, which keeps it apart from the exit codes the tests
    // expect.
    int code = -1;
    std::string err;
};

// Gives each test its own temporary folder and makes it the working directory, so a bare name in a
// script, such as after.json, lands there and goes away with it.
class ScriptOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::resetEngineForTest();
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // made.
        char pattern[] = "/tmp/tallowbrine-outputs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previousDir_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        testsupport::resetEngineForTest();
        // Step out of the folder before it is deleted, so that the process is not left with a
        // working directory that no longer exists.
        fs::current_path(previousDir_);
        std::error_code ignored;
        // The overload with an error code does not throw, so leftovers that cannot be removed do
        // not fail the test.
        fs::remove_all(dir_, ignored);
    }

    fs::path path(const std::string& name) const { return dir_ / name; }

    /// `video-complete` runs `atVideo` instead of reporting a video.
    RunResult run(const std::string& script, const std::string& trace = "", std::function<void()> atVideo = nullptr) {
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before the run reads it.
        std::ofstream(path("script.txt")) << script;
        app::RunConfig config;
        config.options.headless = true;
        config.options.framePixels = app::parseFrameSize("72x128");
        config.options.dataDir = path("data").string();
        config.options.assetsDir = TALLOWBRINE_ASSETS_DIR;
        config.options.scriptFile = path("script.txt").string();
        config.options.traceFile = trace;
        config.makeApplication = [] { return std::make_unique<SavingApplication>(); };
        // Without a hook, `video-complete` calls an empty function and does nothing. With one, it
        // is the way for a test to change conditions between two script lines.
        config.videoComplete = atVideo ? atVideo : [] {};
        std::ostringstream err;
        RunResult result;
        result.code = app::runProgram(config, err);
        result.err = err.str();
        // The program runs inside the test process and uses the engine's singletons. SetUp clears
        // them only once, so a test with several runs needs this after each.
        testsupport::resetEngineForTest();
        return result;
    }

    // Looks for names containing ".tmp-" in the whole folder, the data directory included: a write
    // that was refused or failed must clean up after itself.
    void expectNoTemporary() const {
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }

    fs::path dir_;
    fs::path previousDir_;
};

// The four script commands that take the name of a file to write. They have to refuse and fail
// with the same words, so the tests run each case for all of them.
const char* const kOutputs[] = {"capture", "dump", "store", "calls"};

TEST_F(ScriptOutputsTest, WhatIsNotAFileIsRefusedAndLeftAsItWas) {
    for (const char* output : kOutputs) {
        for (const Planted& p : thingsThatAreNotFiles()) {
            SCOPED_TRACE(std::string(output) + " over " + p.what);
            const fs::path target = path("target");
            ASSERT_TRUE(p.make(target));
            const RunResult r = run(std::string("wait 0.1\n") + output + " " + target.string() + "\ndump after.json\n");
            EXPECT_EQ(r.code, 3);
            EXPECT_EQ(r.err, "script line 2: cannot write '" + target.string() + "': it is " + p.what + ", not a regular file\n");
            // symlink_status does not follow links, so what stands at the path is judged itself,
            // not what it may point to.
            EXPECT_EQ(fs::symlink_status(target).type(), p.type);
            EXPECT_FALSE(fs::exists(path("after.json"))) << "the lines after the failure must not run";
            // Frees the name, as the next round plants something else at the same path.
            fs::remove(target);
        }
    }
    expectNoTemporary();
}

TEST_F(ScriptOutputsTest, AFailedWriteKeepsTheOldFileAndFailsItsLine) {
    testsupport::FileSizeLimit limit(RLIM_INFINITY);
    const fs::path locked = path("locked");
    fs::create_directory(locked);
    struct Failure {
        const char* what;
        fs::path target;
        std::function<bool()> arrange;  // false: this failure cannot be had here
        std::function<void()> undo;
        const char* why;
    };
    // The size limit has nothing to arrange, because it may only start once the run is under way.
    // Mode 0500 leaves the folder readable but allows no new file in it, so the write fails before
    // the old file is touched.
    const Failure failures[] = {
        {"a file-size limit", path("old.out"), [&] { return true; }, [&] { limit.set(RLIM_INFINITY); }, "File too large"},
        // Root writes into any folder, so this one needs an ordinary user.
        {"a read-only folder", locked / "old.out", [&] { return ::geteuid() != 0 && ::chmod(locked.c_str(), 0500) == 0; },
         [&] { ::chmod(locked.c_str(), 0700); }, "Permission denied"},
    };
    for (const char* output : kOutputs) {
        for (const Failure& f : failures) {
            SCOPED_TRACE(std::string(output) + " with " + f.what);
            // Written before arrange() takes effect; with the folder already closed or the limit
            // set, this setup itself would fail. undo() at the end of each round makes it possible
            // again for the next command.
            std::ofstream(f.target) << "precious";
            if (!f.arrange()) continue;
            const bool limited = std::string(f.what) == "a file-size limit";
            // Limited only from the line before, so the run itself can start.
            const RunResult r = run(std::string("wait 0.1\nvideo-complete\n") + output + " " + f.target.string() + "\n", "",
                                    [&] { if (limited) limit.set(1); });
            // Lifted before the checks, so that the limit applies to the run alone.
            f.undo();
            EXPECT_EQ(r.code, 3);
            EXPECT_EQ(r.err, "script line 3: cannot write '" + f.target.string() + "': " + f.why + "\n");
            EXPECT_EQ(slurp(f.target), "precious");
        }
    }
    expectNoTemporary();
}

TEST_F(ScriptOutputsTest, ATraceThatIsNotAFileIsRefusedBeforeAnythingRuns) {
    std::vector<Planted> planted = thingsThatAreNotFiles();
    // Harmless to write to, so a trace that took it would have exited 0.
    planted.push_back({"a character device", [](const fs::path&) { return true; }, fs::file_type::character});
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        // Recognises the last entry by its address, which works only because the loop takes its
        // elements by reference. That entry stands for a device of the system, which the test
        // neither makes nor removes.
        const bool system = &p == &planted.back();
        const fs::path target = system ? fs::path("/dev/full") : path("trace");
        ASSERT_TRUE(p.make(target));
        const RunResult r = run("wait 0.1\ndump after.json\n", target.string());
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.err, "--trace '" + target.string() + "': it is " + p.what + ", not a regular file\n");
        EXPECT_EQ(fs::symlink_status(target).type(), p.type);
        EXPECT_FALSE(fs::exists(path("after.json")));
        if (!system) fs::remove(target);
    }
}

TEST_F(ScriptOutputsTest, ATraceLineThatCannotBeWrittenFailsItsLineAndLeavesTheTraceWhole) {
    testsupport::FileSizeLimit limit(RLIM_INFINITY);
    const fs::path trace = path("trace.jsonl");
    // These 14 bytes were there before the run. A trace is added to, not started over, so they
    // must survive.
    std::ofstream(trace) << "{\"url\":\"old\"}\n";
    const RunResult r = run("wait 0.1\nvideo-complete\ndump after.json\n", trace.string(), [&] {
        // With 14 bytes in the file, a limit of 20 leaves room for 6 more. The line for the sound
        // gets started but cannot be finished, and the run must cut the file back to 14 bytes.
        limit.set(20);
        engine::AudioEngine::play2d("soundFiles/click.mp3");
    });
    limit.set(RLIM_INFINITY);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "script line 2: --trace '" + trace.string() + "': cannot write: File too large; tracing stops\n");
    EXPECT_EQ(slurp(trace), "{\"url\":\"old\"}\n") << "the line cut short is taken off again";
    EXPECT_FALSE(fs::exists(path("after.json")));
}

TEST_F(ScriptOutputsTest, TheGamesOwnSaveThatFailsFailsTheRun) {
    testsupport::FileSizeLimit limit(RLIM_INFINITY);
    struct Case {
        const char* what;
        const char* script;
        const char* says;
    };
    const Case cases[] = {
        {"a save during a line", "wait 0.1\nvideo-complete\ndump after.json\n", "script line 2: the game was not saved: "},
        {"the scene's exit save", "wait 0.1\nvideo-complete\n", "at the end of the script: the game was not saved: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the first script has a dump line, and that is what tells the two cases apart inside
        // the hook.
        const bool duringTheLine = std::string(c.script).find("dump") != std::string::npos;
        const RunResult r = run(c.script, "", [&] {
            engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
            store->setIntegerForKey("coins", 5);
            // Saved while there is no limit yet, so the store already exists and the later failure
            // is that of an update.
            store->flush();
            limit.set(0);
            if (duringTheLine) {
                store->setIntegerForKey("coins", 6);
                store->flush();
            }
        });
        limit.set(RLIM_INFINITY);
        EXPECT_EQ(r.code, 3);
        // rfind from position 0 matches only at the start, so this is a prefix test. The rest of
        // the message may vary, but it has to name the store file.
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("store.sqlite"), std::string::npos) << r.err;
        // The first line break must be the last character, so the failure is told once and on a
        // single line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_FALSE(fs::exists(path("after.json")));
        // Removes the store with its coins value, so the next case starts without data.
        fs::remove_all(path("data"));
    }
}

}  // namespace
