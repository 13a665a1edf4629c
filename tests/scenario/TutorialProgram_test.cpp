// The tutorial in the real program, headless: a script plays it through with drags and a tap,
// capturing along the way, on several screen shapes; and back quits so that the next start
// shows the tutorial again. Set TALLOWBRINE_TUTORIAL_CAPTURES to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/Renderer.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/TutorialScene.h"
#include "support/GameFixture.h"
#include "support/ProgramChild.h"

namespace {

namespace fs = std::filesystem;

// World units between a dragged piece's centre and the finger below it. To bring a piece down on a
// cell at y = 700, the script must release at y = 550.
constexpr float kRide = 150;

using programchild::Outcome;
using programchild::slurp;

// Parse copies the strings it reads, so the temporary text from slurp may die with the statement.
// Text that is not JSON leaves the document null, and rapidjson's accessors assert on the wrong
// type, so callers check IsObject and HasMember before reading a value.
rapidjson::Document readJson(const fs::path& p) {
    rapidjson::Document doc;
    doc.Parse(slurp(p).c_str());
    return doc;
}

/// Runs the program headless in `dir` with the script text.
Outcome runProgram(const fs::path& dir, const std::string& name, const std::string& script, engine::Size frame) {
    const fs::path scriptPath = dir / (name + ".txt");
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before the child opens it.
    std::ofstream(scriptPath) << script;
    programchild::Launch launch;
    // The scripts name their captures, dumps and stores without a folder. Running the child in
    // `dir` puts them where the tests look for them.
    launch.cwd = dir;
    // The data directory depends on `dir` alone, not on `name`, so two runs in one `dir` share a
    // store unless the test deletes it in between. The fixed seed keeps runs alike.
    launch.args = {"--headless",
                   "--size",
                   std::to_string(static_cast<int>(frame.width)) + "x" + std::to_string(static_cast<int>(frame.height)),
                   "--data-dir",
                   (dir / "data").string(),
                   "--assets",
                   TALLOWBRINE_ASSETS_DIR,
                   "--seed",
                   "7",
                   "--script",
                   scriptPath.string()};
    return programchild::run(launch);
}

std::string point(engine::Vec2 p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

class TutorialProgramTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(loadAtlas());
        if (const char* keep = std::getenv("TALLOWBRINE_TUTORIAL_CAPTURES")) {
            dir_ = keep;
            keep_ = true;
            fs::create_directories(dir_);
        } else {
            char pattern[] = "/tmp/tallowbrine-tutorial-XXXXXX";
            // mkdtemp writes the final name over the X's, which is why the pattern is a writable
            // array and not a pointer to a literal.
            ASSERT_NE(::mkdtemp(pattern), nullptr);
            dir_ = pattern;
        }
    }
    void TearDown() override {
        if (!keep_) {
            // The error code overload does not throw, so a folder that cannot be deleted does not
            // fail a test.
            std::error_code ignored;
            fs::remove_all(dir_, ignored);
        }
        GameFixture::TearDown();
    }

    /// The script that plays the tutorial on this frame, with positions read off a tutorial
    /// laid out in-process on the same frame.
    std::string playThrough(engine::Size frame, const std::string& prefix) {
        // The frame must be set before the scene is created, or the positions would belong to
        // another screen shape than the child's.
        setFrameSize(frame);
        TutorialScene* scene = TutorialScene::createScene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return "";
        runScene(scene);
        // Half a second takes the scene past its empty opening, so getOption has a piece to
        // measure.
        runSeconds(0.5);
        // A node's position is relative to its parent, so the parent does the conversion.
        auto world = [](const engine::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); };
        // Measured once and used for both drags: the script relies on the second piece being
        // offered where the first one was.
        const engine::Vec2 piece = world(scene->getOption());
        // Released this far below a cell, a piece grabbed at its centre comes down on the cell.
        auto fingerFor = [&](int k) { return world(scene->getCell(k)) - engine::Vec2(0, kRide); };
        std::ostringstream s;
        // The waits follow the scene's own delays. The third capture comes 0.3 + 1.2 = 1.5 s after
        // the first drop, past the 1.2 s until the outer rows appear. The dump comes 0.5 + 2 = 2.5
        // s after the tap, past the roughly 2.2 s until the home scene takes over.
        s << "wait 1\n"
          << "capture " << prefix << "1_first_step.png\n"
          << "drag " << point(piece) << " " << point(fingerFor(4)) << " 0.4\n"
          << "wait 0.3\n"
          << "capture " << prefix << "2_first_match.png\n"
          << "wait 1.2\n"
          << "capture " << prefix << "3_whole_board.png\n"
          << "wait 0.8\n"
          << "capture " << prefix << "4_hand_at_cell_0.png\n"
          << "drag " << point(piece) << " " << point(fingerFor(0)) << " 0.4\n"
          << "wait 0.6\n"
          << "capture " << prefix << "5_diagonal_step.png\n"
          << "tap " << point(world(scene->getCell(8))) << "\n"
          << "wait 0.5\n"
          << "capture " << prefix << "6_diagonal_match.png\n"
          << "wait 2\n"
          << "dump " << prefix << "end.json\n"
          << "store " << prefix << "store.json\n"
          << "calls " << prefix << "calls.json\n";
        return s.str();
    }

    fs::path dir_;
    bool keep_ = false;
};

TEST_F(TutorialProgramTest, AScriptPlaysTheTutorialToTheHomeSceneOnEveryShape) {
    const engine::Size frames[] = {{768, 1024}, {720, 1280}, {1080, 2400}};
    for (const engine::Size& frame : frames) {
        const std::string size = std::to_string(static_cast<int>(frame.width)) + "x" + std::to_string(static_cast<int>(frame.height));
        SCOPED_TRACE(size);
        // The previous shape's run stored the tutorial as completed. With that store left in
        // place, the next child would not open the tutorial.
        fs::remove_all(dir_ / "data");
        const std::string prefix = "tutorial_" + size + "_";
        const Outcome o = runProgram(dir_, prefix + "script", playThrough(frame, prefix), frame);
        ASSERT_EQ(o.code, 0) << o.err;

        for (const char* shot : {"1_first_step", "2_first_match", "3_whole_board", "4_hand_at_cell_0", "5_diagonal_step", "6_diagonal_match"}) {
            engine::Image image;
            ASSERT_TRUE(engine::decodeImageFile((dir_ / (prefix + shot + ".png")).string(), image)) << shot;
            EXPECT_EQ(image.width, static_cast<int>(frame.width)) << shot;
        }
        const rapidjson::Document end = readJson(dir_ / (prefix + "end.json"));
        ASSERT_TRUE(end.IsObject() && end.HasMember("scene"));
        EXPECT_STREQ(end["scene"].GetString(), "HomeScene") << "the tutorial did not run to its end";
        const rapidjson::Document store = readJson(dir_ / (prefix + "store.json"));
        ASSERT_TRUE(store.IsObject() && store.HasMember("tutorial_completed"));
        EXPECT_TRUE(store["tutorial_completed"].GetBool());
        EXPECT_FALSE(store.HasMember("endless_progress"));

        const rapidjson::Document calls = readJson(dir_ / (prefix + "calls.json"));
        ASSERT_TRUE(calls.IsObject() && calls.HasMember("sounds"));
        int hits = 0;
        // Each comparison adds 0 or 1. The two expected hits come from the middle row and the main
        // diagonal.
        for (const auto& sound : calls["sounds"].GetArray()) hits += std::string(sound.GetString()) == "soundFiles/hit.mp3";
        EXPECT_EQ(hits, 2) << "one per matched line";
    }
}

TEST_F(TutorialProgramTest, BackQuitsAtOnceAndTheNextStartShowsTheTutorialAgain) {
    const engine::Size frame{720, 1280};
    fs::remove_all(dir_ / "data");
    // A kept folder may hold a picture from an earlier run, which would make the check below fail
    // for the wrong reason.
    fs::remove(dir_ / "never.png");
    const Outcome quit = runProgram(dir_, "quit", "wait 1\nkey back\nwait 1\ncapture never.png\n", frame);
    EXPECT_EQ(quit.code, 0) << quit.err;
    EXPECT_NE(quit.err.find("run loop ended at script line 2"), std::string::npos) << quit.err;
    EXPECT_FALSE(fs::exists(dir_ / "never.png")) << "the script went on after back";

    // The data directory is deliberately not cleared here: the second start has to read what the
    // first one left, which the session count of 2 confirms.
    const Outcome again = runProgram(dir_, "again", "wait 1\ndump again.json\nstore again_store.json\n", frame);
    ASSERT_EQ(again.code, 0) << again.err;
    const rapidjson::Document dump = readJson(dir_ / "again.json");
    ASSERT_TRUE(dump.IsObject() && dump.HasMember("scene"));
    EXPECT_STREQ(dump["scene"].GetString(), "TutorialScene");
    const rapidjson::Document store = readJson(dir_ / "again_store.json");
    ASSERT_TRUE(store.IsObject());
    // A missing key and a stored false both mean not completed. The HasMember test must come
    // first, because indexing a missing member asserts.
    EXPECT_TRUE(!store.HasMember("tutorial_completed") || !store["tutorial_completed"].GetBool());
    ASSERT_TRUE(store.HasMember("session_count"));
    EXPECT_EQ(store["session_count"].GetInt(), 2) << "both starts ran in the same data directory";
}

}  // namespace
