// The scripted driver end to end in this process: a small probe scene runs through the same
// start-up and run loop as the program, and the script's effects are read back from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "app/ProgramRunner.h"
#include "app/ScriptDriver.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "support/EngineReset.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;

// Runs short text scripts through app::runProgram, the program's own entry, with a small probe
// application in place of the game. The fixture writes the script into a fresh directory, runs it
// headless and hands back the exit code and the error text. Meanwhile the probe scene and
// application note touches, keys and life-cycle calls in one global record, which outlives them
// and is what the tests compare. Engine state is global too, so a test that runs more than one
// script resets the engine between runs, and the record where its counts matter.
const engine::Color4B kBackground{10, 200, 30, 255};

// What the probe scene saw; reset by the fixture.
struct Probe {
    int launches = 0;
    int backgrounds = 0;
    int foregrounds = 0;
    // Counts the scene's onExit calls, the moment at which a real scene would save.
    int exits = 0;
    std::vector<std::string> touches;  // "began name x y" / "ended name x y" / ...
    std::vector<uint64_t> altKeyFrames;  // director frame count at each alt key release
    int backKeys = 0;
    float endAfterSeconds = -1;  // >= 0: the scene ends the run loop then
};
// Global because the scene and the application are created inside the run and a test holds no
// pointer to them. Tests with several runs assign a new Probe before each.
Probe g_probe;

// Numbers go through the stream's default format of six significant digits: 250 prints as "250"
// and 223.3333 as "223.333". The expected texts rely on it.
std::string describeTouch(const char* phase, const std::string& name, Vec2 p) {
    std::ostringstream s;
    s << phase << " " << name << " " << p.x << " " << p.y;
    return s.str();
}

// Offers scripts a few named, invisible-to-the-eye boxes that react to touch, over a plain
// background. Each box reports its touches under its name and its local x, which is how tests tell
// two boxes of one name apart.
class ProbeScene : public engine::Scene {
public:
    static ProbeScene* create() { return engine::createAndInit(new ProbeScene()); }

    bool init() override {
        if (!Scene::init()) return false;
        addChild(engine::LayerColor::create(kBackground));

        // A button inside an offset parent, so its world box differs from its local one.
        engine::Node* panel = engine::Node::create();
        // Moves the button's world corner to (200, 300) although its own position stays (100,
        // 200); a driver that used local coordinates would tap at (150, 225) and miss.
        panel->setPosition(100, 100);
        addChild(panel, 1);
        addButton(panel, "button", {100, 200}, {100, 50}, 0);

        // Two of one name: the one drawn later (higher z) is on top.
        addButton(this, "twin", {500, 500}, {40, 40}, 3);
        addButton(this, "twin", {600, 600}, {40, 40}, 2);
        // Invisible ones never count, not even through an invisible parent.
        addButton(this, "twin", {700, 700}, {40, 40}, 9)->setVisible(false);
        // The child itself stays visible and only its parent is hidden, so a search that looked at
        // a node's own flag alone would wrongly find "ghost".
        engine::Node* hiddenParent = engine::Node::create();
        hiddenParent->setVisible(false);
        addChild(hiddenParent, 10);
        addButton(hiddenParent, "ghost", {300, 300}, {40, 40}, 0);

        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [](engine::KeyCode key, engine::Event*) {
            // The total frame number is stored instead of a time, so the distance between two alt
            // keys in a script is an exact count of frames.
            if (key == engine::KeyCode::LeftAlt) g_probe.altKeyFrames.push_back(engine::Director::getInstance()->getTotalFrames());
            if (key == engine::KeyCode::Back) ++g_probe.backKeys;
        };
        // Ties the listener to this scene, so it hears keys only as long as the scene is there.
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

        // Zero is a valid delay; only a negative value, the default of -1, leaves the run loop to
        // the script.
        if (g_probe.endAfterSeconds >= 0)
            scheduleOnce([](float) { engine::Director::getInstance()->end(); }, g_probe.endAfterSeconds, "end");
        return true;
    }

    void onExit() override {
        ++g_probe.exits;
        Scene::onExit();
    }

private:
    ProbeScene() = default;

    // The anchor at (0, 0) makes the given position the lower left corner, so the box spans from
    // there to position plus size: (500, 500) with 40x40 has its centre at (520, 520).
    engine::Node* addButton(engine::Node* parent, const std::string& name, Vec2 at, engine::Size size, int z) {
        engine::Node* node = engine::Node::create();
        node->setName(name);
        node->setAnchorPoint({0, 0});
        node->setPosition(at);
        node->setContentSize(size);
        parent->addChild(node, z);
        // Takes the position inside the parent, not in the world: the button in the panel is
        // "button@100" although it appears at x 200.
        const std::string label = name + "@" + std::to_string(int(at.x));
        auto* listener = engine::EventListenerTouchOneByOne::create();
        // The box that accepts a touch keeps it, so listeners behind it do not report the same
        // one.
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [node, label](engine::Touch* t, engine::Event*) {
            // Refusing here also keeps the later phases away: moved, ended and cancelled come only
            // to a listener that returned true for the start.
            if (!node->getWorldBoundingBox().containsPoint(t->getLocation())) return false;
            g_probe.touches.push_back(describeTouch("began", label, t->getLocation()));
            return true;
        };
        listener->onTouchMoved = [label](engine::Touch* t, engine::Event*) {
            g_probe.touches.push_back(describeTouch("moved", label, t->getLocation()));
        };
        listener->onTouchEnded = [label](engine::Touch* t, engine::Event*) {
            g_probe.touches.push_back(describeTouch("ended", label, t->getLocation()));
            // What the game asks of the platform side when a button is clicked.
            engine::Platform::callStaticVoidMethod("games/corvalune/tallowbrine/JNIHelper", "logEvent",
                                                   "(Ljava/lang/String;I)V", {std::string("click"), 7});
            // The platform call, the sound and the url are made in this order, and the trace test
            // expects its lines in the same order.
            engine::AudioEngine::play2d("soundFiles/click.mp3");
            engine::Platform::openUrl("https://example.org/" + label);
        };
        listener->onTouchCancelled = [label](engine::Touch* t, engine::Event*) {
            g_probe.touches.push_back(describeTouch("cancelled", label, t->getLocation()));
        };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    }
};

class ProbeApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        ++g_probe.launches;
        engine::Director* director = engine::Director::getInstance();
        // Fixes the width at 800 units and lets the height follow the frame: 1080x2160 pixels give
        // 800 x 1600. Script coordinates and the recorded touches are in these units, whatever the
        // frame size.
        director->getOpenGLView()->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::FixedWidth);
        director->setContentScaleFactor(2.0f);
        // Only hands the scene over; it starts running with the first frame. Scripts that need a
        // node therefore begin with a short wait.
        director->runWithScene(ProbeScene::create());
        return true;
    }
    // As the game does: the background stops the frame loop, the foreground restarts it.
    void applicationDidEnterBackground() override {
        ++g_probe.backgrounds;
        engine::Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++g_probe.foregrounds;
        engine::Director::getInstance()->startAnimation();
    }
};

struct RunResult {
    // Starts at a value no test expects, so a result that was never filled in cannot pass for 0, 2
    // or 3.
    int code = -1;
    std::string err;
};

class ScriptDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before as well as after each test, so that leftovers of an earlier one in this
        // process cannot reach the first run.
        testsupport::resetEngineForTest();
        g_probe = Probe{};
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/tallowbrine-driver-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Relative output files of a script are relative to the working directory.
        previousDir_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        testsupport::resetEngineForTest();
        // The working directory goes back before the temporary one is deleted, so the process does
        // not stand in a directory that no longer exists.
        fs::current_path(previousDir_);
        std::error_code ignored;
        // The overload with an error code reports a failure there instead of throwing out of the
        // tear-down.
        fs::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes the script, fills in the configuration the command line would give and runs the
    // program to its end in this process. The data directory is the same for all runs of one test,
    // so a second run sees what the first one stored.
    RunResult run(const std::string& script, const std::string& size = "720x1280") {
        {
            // The inner block closes the stream, which puts the text on disk before the program
            // opens it.
            std::ofstream out(path("script.txt"));
            out << script;
        }
        app::RunConfig config;
        config.options.headless = true;
        config.options.framePixels = app::parseFrameSize(size);
        config.options.dataDir = path("data");
        config.options.assetsDir = TALLOWBRINE_ASSETS_DIR;
        config.options.seed = 1234;
        config.options.scriptFile = path("script.txt");
        config.options.traceFile = path("trace.jsonl");
        config.makeApplication = [] { return std::make_unique<ProbeApplication>(); };
        // Stands in for the game's handler and counts the calls in the fixture, which lives longer
        // than the run.
        config.videoComplete = [this] { ++videos_; };
        std::ostringstream err;
        RunResult result;
        result.code = app::runProgram(config, err);
        result.err = err.str();
        return result;
    }

    rapidjson::Document readJson(const std::string& name) const {
        std::ifstream in(path(name));
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        doc.Parse(text.str().c_str());
        // Uses EXPECT because an ASSERT cannot return from a function with a result. The document
        // comes back even after a parse error, so callers check IsObject before they read members.
        EXPECT_FALSE(doc.HasParseError()) << name << ": " << text.str();
        return doc;
    }

    fs::path dir_;
    fs::path previousDir_;
    int videos_ = 0;
};

TEST_F(ScriptDriverTest, PressTapsTheCentreOfTheWorldBoundingBox) {
    const RunResult r = run("wait 0.1\npress button\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // Local (100, 200) inside a panel at (100, 100), 100x50: the world box is (200, 300, 100, 50).
    const std::vector<std::string> expected = {"began button@100 250 325", "ended button@100 250 325"};
    EXPECT_EQ(g_probe.touches, expected);
}

TEST_F(ScriptDriverTest, PressPicksTheVisibleNodeDrawnLast) {
    // Three nodes bear the name: z 3 at 500, z 2 at 600 and a hidden one with z 9 at 700. The
    // first must win although it was added before the second, so the z-order decides and not the
    // order of adding.
    const RunResult r = run("wait 0.1\npress twin\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> expected = {"began twin@500 520 520", "ended twin@500 520 520"};
    EXPECT_EQ(g_probe.touches, expected);
}

TEST_F(ScriptDriverTest, PressFindsNodesOfTheOverlay) {
    // The overlay is drawn above the scene, so its node of a shared name wins.
    engine::Node* card = engine::Node::create();
    card->setName("twin");
    card->setContentSize({10, 10});
    engine::Director::getInstance()->getOverlayRoot()->addChild(card);
    // Asks the search directly, without a run: the overlay root exists even when no scene is
    // running.
    EXPECT_EQ(app::ScriptDriver::findTopmostVisible("twin"), card);
    card->setVisible(false);
    EXPECT_EQ(app::ScriptDriver::findTopmostVisible("twin"), nullptr);
}

TEST_F(ScriptDriverTest, PressOfAMissingNameFailsAtItsLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"wait 0.1\n# comment\npress nothing_here\nkey alt\n", "script line 3: no visible node named 'nothing_here'\n"},
        {"wait 0.1\npress ghost\nkey alt\n", "script line 2: no visible node named 'ghost'\n"},
        {"press button\nkey alt\n",
         "script line 1: no visible node named 'button' (no scene runs before the first frame; wait first)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Each case is a complete program run, so the record starts empty here and the engine is
        // reset at the end of the round.
        g_probe = Probe{};
        const RunResult r = run(c.script);
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.err, c.message);
        EXPECT_TRUE(g_probe.altKeyFrames.empty()) << "lines after the failure must not run";
        testsupport::resetEngineForTest();
    }
}

TEST_F(ScriptDriverTest, WaitRunsSixtyFramesASecond) {
    // Between two alt keys: the first key's own frame, then the wait's frames.
    const std::pair<const char*, uint64_t> cases[] = {
        {"wait 1", 61}, {"wait 0.5", 31}, {"wait 0", 1}, {"wait 0.01", 2}, {"wait 2.5", 151}, {"tap 1 1", 3},
        {"drag 1 1 2 2 0.1", 1 + 1 + 6 + 1}, {"drag 1 1 2 2 0", 1 + 1 + 1 + 1}, {"video-complete", 2}, {"down 1 1", 2},
    };
    // One frame in each count belongs to the first key. "wait 1" adds 60 and makes 61, "wait 0.01"
    // still costs one whole frame, a tap takes two (down and up), and a drag of 0.1 s takes one
    // down, six moves and one up.
    for (const auto& [command, frames] : cases) {
        SCOPED_TRACE(command);
        g_probe = Probe{};
        const RunResult r = run(std::string("wait 0.1\nkey alt\n") + command + "\nkey alt\n");
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(g_probe.altKeyFrames.size(), 2u);
        EXPECT_EQ(g_probe.altKeyFrames[1] - g_probe.altKeyFrames[0], frames);
        testsupport::resetEngineForTest();
    }
}

TEST_F(ScriptDriverTest, DragMovesOneStepAFrameAndEndsAtTheTarget) {
    // At 60 frames a second 0.05 s is three moves. The way of (40, 20) is split evenly into steps
    // of (13.333, 6.667), and the last one lands on the target itself.
    const RunResult r = run("wait 0.1\ndrag 210 310 250 330 0.05\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> expected = {
        "began button@100 210 310", "moved button@100 223.333 316.667", "moved button@100 236.667 323.333",
        "moved button@100 250 330", "ended button@100 250 330"};
    EXPECT_EQ(g_probe.touches, expected);
}

TEST_F(ScriptDriverTest, RawTouchPhases) {
    // A cancel ends its touch like an up does, so the second down starts a new one and is reported
    // as began again.
    const RunResult r = run("wait 0.1\ndown 205 305\nmove 210 310\ncancel 211 311\ndown 220 320\nup 230 330\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> expected = {"began button@100 205 305", "moved button@100 210 310",
                                               "cancelled button@100 211 311", "began button@100 220 320",
                                               "ended button@100 230 330"};
    EXPECT_EQ(g_probe.touches, expected);
}

TEST_F(ScriptDriverTest, BackgroundStopsTimeUntilForeground) {
    // Without the background the wait alone would put 60 frames between the two keys. The script
    // must still get past it while the frame loop stands still, or it would never reach the
    // foreground line.
    const RunResult r = run("wait 0.1\nkey alt\nbackground\nwait 1\ntap 250 325\nforeground\nkey alt\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(g_probe.backgrounds, 1);
    EXPECT_EQ(g_probe.foregrounds, 1);
    ASSERT_EQ(g_probe.altKeyFrames.size(), 2u);
    // No frame ran in the background; the tap queued there arrives with the first frame back.
    EXPECT_EQ(g_probe.altKeyFrames[1] - g_probe.altKeyFrames[0], 1u);
    const std::vector<std::string> expected = {"began button@100 250 325", "ended button@100 250 325"};
    EXPECT_EQ(g_probe.touches, expected);
}

TEST_F(ScriptDriverTest, KeysAndVideoReachTheGame) {
    const RunResult r = run("wait 0.1\nkey back\nvideo-complete\nvideo-complete\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(g_probe.backKeys, 1);
    EXPECT_EQ(videos_, 2);
}

TEST_F(ScriptDriverTest, SetAndStoreRoundTripTheThreeTypes) {
    // Sets coins twice to show that the later value replaces the first, also with a negative
    // number; the store then has three members and not four. The backslashes let the quoted text
    // hold quotes of its own.
    const RunResult first = run("set coins 299\nset tutorial_completed true\nset endless_progress \"{\\\"cells\\\":[]}\"\n"
                                "set coins -5\nstore store.json\n");
    ASSERT_EQ(first.code, 0) << first.err;
    rapidjson::Document doc = readJson("store.json");
    ASSERT_TRUE(doc.IsObject());
    ASSERT_TRUE(doc.HasMember("coins") && doc["coins"].IsInt());
    EXPECT_EQ(doc["coins"].GetInt(), -5);
    ASSERT_TRUE(doc.HasMember("tutorial_completed") && doc["tutorial_completed"].IsBool());
    EXPECT_TRUE(doc["tutorial_completed"].GetBool());
    ASSERT_TRUE(doc.HasMember("endless_progress") && doc["endless_progress"].IsString());
    EXPECT_STREQ(doc["endless_progress"].GetString(), "{\"cells\":[]}");
    EXPECT_EQ(doc.MemberCount(), 3u);
    // The mask leaves only the permission bits, and they must be exactly read, write and enter for
    // the owner, with none for group or others.
    EXPECT_EQ(fs::status(path("data")).permissions() & fs::perms::all, fs::perms::owner_all) << "the data directory is private";

    // Flushed: a later run of the program reads them back from the data directory.
    testsupport::resetEngineForTest();
    const RunResult second = run("store again.json\n");
    ASSERT_EQ(second.code, 0) << second.err;
    rapidjson::Document again = readJson("again.json");
    ASSERT_TRUE(again.IsObject());
    // Compares values and types of all members; for objects rapidjson does not look at their
    // order.
    EXPECT_TRUE(again == doc);
}

TEST_F(ScriptDriverTest, DumpHasSceneSizeRootAndOverlay) {
    const RunResult r = run("wait 0.1\ndump out.json\n", "1080x2160");
    ASSERT_EQ(r.code, 0) << r.err;
    rapidjson::Document doc = readJson("out.json");
    ASSERT_TRUE(doc.IsObject());
    ASSERT_TRUE(doc.HasMember("scene") && doc["scene"].IsString());
    EXPECT_STREQ(doc["scene"].GetString(), "ProbeScene");
    ASSERT_TRUE(doc.HasMember("visibleSize") && doc["visibleSize"].IsArray());
    ASSERT_EQ(doc["visibleSize"].Size(), 2u);
    EXPECT_DOUBLE_EQ(doc["visibleSize"][0].GetDouble(), 800);
    // The frame is twice as high as wide, so the fixed width of 800 gives 1600.
    EXPECT_DOUBLE_EQ(doc["visibleSize"][1].GetDouble(), 1600);
    ASSERT_TRUE(doc.HasMember("root") && doc["root"].IsObject());
    EXPECT_STREQ(doc["root"]["type"].GetString(), "ProbeScene");
    ASSERT_TRUE(doc["root"]["children"].IsArray());
    EXPECT_GT(doc["root"]["children"].Size(), 0u);
    ASSERT_TRUE(doc.HasMember("overlay") && doc["overlay"].IsObject());
    EXPECT_TRUE(doc["overlay"].HasMember("children"));
}

TEST_F(ScriptDriverTest, DumpBeforeTheFirstFrameHasNoScene) {
    const RunResult r = run("dump out.json\n");
    ASSERT_EQ(r.code, 0) << r.err;
    rapidjson::Document doc = readJson("out.json");
    ASSERT_TRUE(doc.IsObject());
    // The members are present with the value null, so a reader of the dump can look them up
    // without testing for them first.
    EXPECT_TRUE(doc["scene"].IsNull());
    EXPECT_TRUE(doc["root"].IsNull());
    EXPECT_TRUE(doc["overlay"].IsObject());
}

TEST_F(ScriptDriverTest, CaptureWritesADecodablePngOfTheFrame) {
    const RunResult r = run("wait 0.1\ncapture shot.png\n", "360x640");
    ASSERT_EQ(r.code, 0) << r.err;
    engine::Image image;
    ASSERT_TRUE(engine::decodeImageFile(path("shot.png"), image));
    EXPECT_EQ(image.width, 360);
    EXPECT_EQ(image.height, 640);
    // A corner far from every button shows the scene's background.
    const engine::Color4B corner = image.pixel(350, 630);
    EXPECT_NEAR(corner.r, kBackground.r, 2);
    EXPECT_NEAR(corner.g, kBackground.g, 2);
    EXPECT_NEAR(corner.b, kBackground.b, 2);
}

TEST_F(ScriptDriverTest, OutputsThatCannotBeWrittenFailAtTheirLine) {
    for (const char* command : {"capture", "dump", "store", "calls"}) {
        SCOPED_TRACE(command);
        g_probe = Probe{};
        // The parent directories do not exist, so opening the output fails for each of the four
        // commands.
        const std::string target = path("no/such/dir/out");
        const RunResult r = run(std::string("wait 0.1\n") + command + " " + target + "\nkey alt\n");
        EXPECT_EQ(r.code, 3);
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix. The rest of the message is left open except that it must name the target.
        EXPECT_EQ(r.err.rfind("script line 2: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
        EXPECT_TRUE(g_probe.altKeyFrames.empty());
        testsupport::resetEngineForTest();
    }
}

TEST_F(ScriptDriverTest, CallsListsPlatformCallsSoundsAndUrls) {
    const RunResult r = run("wait 0.1\npress button\ncalls calls.json\n");
    ASSERT_EQ(r.code, 0) << r.err;
    rapidjson::Document doc = readJson("calls.json");
    ASSERT_TRUE(doc.IsObject());
    ASSERT_TRUE(doc["platform"].IsArray());
    ASSERT_EQ(doc["platform"].Size(), 1u);
    const auto& call = doc["platform"][0];
    EXPECT_STREQ(call["method"].GetString(), "logEvent");
    EXPECT_STREQ(call["signature"].GetString(), "(Ljava/lang/String;I)V");
    ASSERT_TRUE(call["args"].IsArray());
    ASSERT_EQ(call["args"].Size(), 2u);
    EXPECT_STREQ(call["args"][0].GetString(), "click");
    // Arguments keep their type on the way into the file: the 7 is a JSON number, not the text
    // "7".
    EXPECT_EQ(call["args"][1].GetInt(), 7);
    ASSERT_EQ(doc["sounds"].Size(), 1u);
    EXPECT_STREQ(doc["sounds"][0].GetString(), "soundFiles/click.mp3");
    ASSERT_EQ(doc["urls"].Size(), 1u);
    EXPECT_STREQ(doc["urls"][0].GetString(), "https://example.org/button@100");
}

TEST_F(ScriptDriverTest, TraceHoldsOneJsonLineForEachCallUrlAndSound) {
    const RunResult r = run("wait 0.1\npress button\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(path("trace.jsonl"));
    std::vector<std::string> kinds;
    std::string line;
    while (std::getline(in, line)) {
        rapidjson::Document doc;
        doc.Parse(line.c_str());
        ASSERT_FALSE(doc.HasParseError()) << line;
        // Every line must parse on its own and be an object with one member, whose name tells the
        // kind of entry.
        ASSERT_TRUE(doc.IsObject() && doc.MemberCount() == 1u) << line;
        kinds.push_back(doc.MemberBegin()->name.GetString());
        if (doc.HasMember("platform")) {
            EXPECT_STREQ(doc["platform"]["class"].GetString(), "games/corvalune/tallowbrine/JNIHelper");
            EXPECT_STREQ(doc["platform"]["method"].GetString(), "logEvent");
        }
    }
    const std::vector<std::string> expected = {"platform", "sound", "url"};
    EXPECT_EQ(kinds, expected);
}

TEST_F(ScriptDriverTest, TheGameEndingTheRunLoopStopsTheScriptAtThatLine) {
    // The first wait is over after about 0.2 s and the next would last until 1.2 s, so the end at
    // 0.5 s falls into the third line of the script.
    g_probe.endAfterSeconds = 0.5f;
    const RunResult r = run("key alt\nwait 0.2\nwait 1\nkey alt\ndump never.json\n");
    // The game ending itself is a normal end, so the code is 0; only the error text tells how far
    // the script came.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "run loop ended at script line 3\n");
    EXPECT_EQ(g_probe.altKeyFrames.size(), 1u) << "the lines after the end must not run";
    EXPECT_FALSE(fs::exists(path("never.json")));
    EXPECT_EQ(g_probe.exits, 1) << "the running scene gets its exit";
}

TEST_F(ScriptDriverTest, TheEndOfTheScriptGivesTheSceneItsExit) {
    // Like closing the window, so a game left by a script is saved; in the background too.
    for (const char* script : {"wait 0.1\n", "wait 0.1\nbackground\n"}) {
        SCOPED_TRACE(script);
        g_probe = Probe{};
        const RunResult r = run(script);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Exactly one: the scene must get its exit although the second script leaves the frame
        // loop stopped, and must not get it twice.
        EXPECT_EQ(g_probe.exits, 1);
        testsupport::resetEngineForTest();
    }
}

TEST_F(ScriptDriverTest, ABadLineStopsTheScriptBeforeAnythingRuns) {
    const RunResult r = run("set coins 5\nwait 1\ntap 1\n");
    // Code 2 stands for a script that cannot be read, found before the launch; a line that fails
    // while running gives 3. The valid lines before the bad one have no effect either.
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "script line 3: missing argument: the form is 'tap X Y'\n");
    EXPECT_EQ(g_probe.launches, 0);
    // Not even the store was touched.
    testsupport::resetEngineForTest();
    // A new run over the same data directory shows what reached the disk, which the record of the
    // first run could not tell.
    const RunResult check = run("store store.json\n");
    ASSERT_EQ(check.code, 0) << check.err;
    rapidjson::Document doc = readJson("store.json");
    ASSERT_TRUE(doc.IsObject());
    EXPECT_FALSE(doc.HasMember("coins"));
}

TEST_F(ScriptDriverTest, HeadlessWithoutAScriptRunsNothing) {
    // Builds its own configuration, because the run helper always sets a script file.
    app::RunConfig config;
    config.options.headless = true;
    config.options.dataDir = path("data");
    config.makeApplication = [] { return std::make_unique<ProbeApplication>(); };
    std::ostringstream err;
    EXPECT_EQ(app::runProgram(config, err), 0);
    // The application is still launched once; the program then returns by itself, since with no
    // window and no script nothing else would end the loop.
    EXPECT_EQ(g_probe.launches, 1);
    EXPECT_TRUE(g_probe.touches.empty());
}

}  // namespace
