// The real program on a disk with no room for the game's own saves: the run says which line
// lost something and exits 3, instead of ending as if all was kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/ProgramChild.h"

namespace {

namespace fs = std::filesystem;

class GameSavesFailingTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tallowbrine-saves-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

TEST_F(GameSavesFailingTest, ASaveOrAScreenshotWithoutRoomFailsItsLine) {
    struct Case {
        const char* what;
        rlim_t fileSizeLimit;
        const char* script;
        const char* says;
    };
    const Case cases[] = {
        // The splash counts the launch in the first frame.
        {"the launch count", 0, "wait 0.5\ndump never.json\n", "script line 1: the game was not saved: cannot commit '"},
        // Room for the store, not for a picture of the home screen.
        {"the screenshot key", 32 * 1024, "set tutorial_completed true\nwait 2\nkey alt\nwait 0.2\ndump never.json\n",
         "script line 3: the screenshot was not saved: cannot write '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path data = dir_ / "data";
        programchild::Launch launch;
        launch.cwd = dir_;
        launch.args = {"--headless", "--mute", "--data-dir", data.string(), "--script", (dir_ / "script.txt").string()};
        // A store that is there already: one that cannot even be made lives in memory.
        std::ofstream(dir_ / "script.txt") << "set coins 40\n";
        ASSERT_EQ(programchild::run(launch).code, 0);
        std::ofstream(dir_ / "script.txt") << c.script;
        launch.fileSizeLimit = c.fileSizeLimit;
        const programchild::Outcome o = programchild::run(launch);
        EXPECT_EQ(o.code, 3) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir_ / "never.json")) << "the lines after the failure must not run";
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_NE(entry.path().extension(), ".png") << "no picture cut short is left: " << entry.path();
        fs::remove_all(data);
    }
}

}  // namespace
