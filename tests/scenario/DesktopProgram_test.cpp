// The real program with its desktop platform side: the banner and --no-ads, the analytics file
// in the data directory, and leaving from home ending the run mid-script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <rapidjson/document.h>

#include "support/ProgramChild.h"

namespace fs = std::filesystem;

namespace {

using programchild::Outcome;
using programchild::slurp;

// Runs the whole program as a child process and judges it by its exit code, its error output and
// the files it leaves. The setup makes a temporary directory for the test; run() writes the script
// there, starts the program headless and muted with a fixed seed and a data directory below it,
// and returns the outcome. The scripts mark the tutorial as completed and wait before they act,
// and some end with a dump whose overlay names are then compared.
class DesktopProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tallowbrine-desktop-XXXXXX";
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // With an error code remove_all reports trouble through it instead of throwing, so a
        // failed cleanup does not fail the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    Outcome run(const std::string& script, std::vector<std::string> extra = {}) {
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before the child starts.
        std::ofstream(dir_ / "script.txt") << script;
        programchild::Launch launch;
        launch.cwd = dir_;
        launch.args = {"--headless", "--mute", "--seed", "5", "--data-dir", (dir_ / "data").string(),
                       "--script", (dir_ / "script.txt").string()};
        launch.args.insert(launch.args.end(), extra.begin(), extra.end());
        return programchild::run(launch);
    }

    /// The names of the overlay root's children in a dump.
    std::vector<std::string> overlayNames(const fs::path& dump) const {
        rapidjson::Document doc;
        const std::string text = slurp(dump);
        doc.Parse(text.c_str());
        std::vector<std::string> names;
        // The failure has to be recorded here, because the empty list returned with it is also the
        // right answer for a run with --no-ads.
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("overlay")) {
            ADD_FAILURE() << "bad dump: " << text;
            return names;
        }
        for (const auto& child : doc["overlay"]["children"].GetArray()) names.push_back(child["name"].GetString());
        return names;
    }

    fs::path dir_;
};

TEST_F(DesktopProgramTest, TheBannerShowsAfterTheSplashUnlessAdvertsAreOff) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> overlay;
    };
    const Case cases[] = {{"adverts", {}, {"ad_banner"}}, {"--no-ads", {"--no-ads"}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share the directory, and what the first run saved must not carry over into
        // the second.
        fs::remove_all(dir_ / "data");
        const Outcome o = run("set tutorial_completed true\nwait 1\ndump " + (dir_ / "dump.json").string() + "\n", c.options);
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(overlayNames(dir_ / "dump.json"), c.overlay);
    }
}

TEST_F(DesktopProgramTest, TheSoundSwitchLandsInTheDataDirectorysAnalyticsFile) {
    const Outcome o = run("set tutorial_completed true\nwait 1\npress settings\nwait 1\npress sound\n");
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string text = slurp(dir_ / "data" / "analytics.jsonl");
    rapidjson::Document doc;
    // The whole file is parsed as one document. rapidjson reports an error if anything but white
    // space follows the first value, so this also shows that the sound switch wrote the only line.
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError()) << text;
    EXPECT_STREQ(doc["event"].GetString(), "sound_off");
    EXPECT_STREQ(doc["params"].GetString(), "");
}

TEST_F(DesktopProgramTest, TheBackKeyAtHomeLeavesMidScript) {
    const Outcome o = run("set tutorial_completed true\nwait 1\nkey back\nwait 1\ndump " + (dir_ / "late.json").string() + "\n");
    EXPECT_EQ(o.code, 0) << o.err;
    // "key back" is the third line, after "set" and "wait". The run ends there with code 0, and
    // the wait and dump behind it are not reached.
    EXPECT_NE(o.err.find("run loop ended at script line 3"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "late.json")) << "nothing after the exit runs";
}

TEST_F(DesktopProgramTest, TheLeaderboardPanelTakesTheBackKeyBeforeHome) {
    const fs::path dump = dir_ / "after.json";
    const Outcome o = run("set tutorial_completed true\nwait 1\npress leaderboard\nwait 0.2\nkey back\nwait 0.2\ndump " +
                          dump.string() + "\n");
    EXPECT_EQ(o.code, 0) << o.err;
    // The same key ended the run in the test before; here the open panel uses it up and the script
    // goes on to its dump.
    EXPECT_EQ(o.err.find("run loop ended"), std::string::npos) << o.err;
    EXPECT_EQ(overlayNames(dump), std::vector<std::string>{"ad_banner"}) << "the panel closed, the program runs on";
}

}  // namespace
