// Where the program reads and writes, run as a separate process: paths resolved at start-up, one
// program a data folder, and refusals of folders it cannot use.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <csignal>
#include <sys/stat.h>
#include <thread>

#include <rapidjson/document.h>

#include "support/ProgramChild.h"

namespace {

namespace fs = std::filesystem;
using programchild::Launch;
using programchild::slurp;

// Runs the built program as a child process in a fresh temporary folder and judges it from
// outside, by its exit code, its error output and the files it leaves. A test writes a script with
// writeScript, adds its options through headless and hands the Launch to programchild::run. The
// lock test also uses start, kill and wait, because its first program must still be running when
// the second one begins. Children work in dir_, so relative paths in options and scripts land
// there, and TearDown removes the whole tree.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and is
        // copied to dir_ only after the call succeeded.
        char pattern[] = "/tmp/tallowbrine-datafolder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a failed clean-up cannot hide the
        // test's own result.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path writeScript(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a child can read it.
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }

    // Returns the Launch by value and does not start it, so a test can still change it, for
    // instance its file size limit or its binary.
    Launch headless(const std::vector<std::string>& more) const {
        Launch launch;
        launch.cwd = dir_;
        launch.args = {"--headless", "--mute", "--seed", "3"};
        launch.args.insert(launch.args.end(), more.begin(), more.end());
        return launch;
    }

    // True when the only newline is the last character. The check for empty text is needed: size()
    // - 1 would wrap round to npos, which is also what find returns when there is no newline, and
    // empty output would pass.
    static bool oneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

    fs::path dir_;
};

// Relative to the working directory, not to the assets folder: the board is read back, not set
// aside as damaged on every run.
TEST_F(DataFolderTest, ARelativeDataDirKeepsItsLeaderboard) {
    const fs::path script = writeScript("board.txt",
                                        "set tutorial_completed true\nwait 2\npress leaderboard\nwait 0.5\n"
                                        "dump board.json\n");
    for (const std::string dataDir : {"rel", "./rel2"}) {
        SCOPED_TRACE(dataDir);
        fs::create_directories(dir_ / dataDir);
        // The score is put there before the program starts and nothing is played, so a 77 on the
        // board has to come from this file.
        std::ofstream(dir_ / dataDir / "leaderboard.json") << R"({"endless":[{"score":77,"time":1}]})";
        const programchild::Outcome o = programchild::run(headless({"--data-dir", dataDir, "--script", script.string()}));
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.err.find("damaged"), std::string::npos) << o.err;
        for (const auto& entry : fs::directory_iterator(dir_ / dataDir))
            EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
        EXPECT_NE(slurp(dir_ / "board.json").find(R"("text":"77")"), std::string::npos) << "the stored best is shown";
    }
}

TEST_F(DataFolderTest, ASecondProgramOnTheSameDataFolderIsRefused) {
    const fs::path data = dir_ / "data";
    // Long enough in frames to be killed while it runs.
    std::string longWait;
    for (int i = 0; i < 200; ++i) longWait += "wait 600\n";
    const fs::path longRun = writeScript("long.txt", "wait 0.1\ndump started.json\n" + longWait);
    const pid_t first = programchild::start(headless({"--data-dir", data.string(), "--script", longRun.string()}),
                                            dir_ / "first.err");
    ASSERT_GT(first, 0);
    for (int i = 0; i < 600 && !fs::exists(dir_ / "started.json"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(dir_ / "started.json")) << slurp(dir_ / "first.err");

    const fs::path quick = writeScript("quick.txt", "set coins 5\nstore second.json\n");
    const programchild::Outcome second = programchild::run(headless({"--data-dir", data.string(), "--script", quick.string()}));
    EXPECT_EQ(second.code, 2);
    EXPECT_EQ(second.err, "another Tallowbrine is running on the data folder '" + data.string() + "'\n");
    EXPECT_FALSE(fs::exists(dir_ / "second.json")) << "nothing of its script may run";

    // A killed holder leaves no lock behind.
    ::kill(first, SIGKILL);
    programchild::wait(first);
    const programchild::Outcome third = programchild::run(headless({"--data-dir", data.string(), "--script", quick.string()}));
    EXPECT_EQ(third.code, 0) << third.err;
    EXPECT_TRUE(fs::exists(dir_ / "second.json"));
}

// Writes past the file size limit fail as on a full disk: a value that was not stored is a
// failed line, and the store keeps what it had.
TEST_F(DataFolderTest, ASetThatCannotBeStoredFailsItsLine) {
    const std::string data = (dir_ / "data").string();
    const fs::path first = writeScript("first.txt", "set tutorial_completed true\nset coins 40\n");
    ASSERT_EQ(programchild::run(headless({"--data-dir", data, "--script", first.string()})).code, 0);

    // Before the first frame, whose launch count would fail first.
    const fs::path full = writeScript("full.txt", "set coins 1\nstore never.json\n");
    Launch diskFull = headless({"--data-dir", data, "--script", full.string()});
    diskFull.fileSizeLimit = 0;
    const programchild::Outcome o = programchild::run(diskFull);
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_NE(o.err.find("script line 1: could not store 'coins': "), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "never.json"));

    const fs::path check = writeScript("check.txt", "store after.json\n");
    ASSERT_EQ(programchild::run(headless({"--data-dir", data, "--script", check.string()})).code, 0);
    rapidjson::Document after;
    after.Parse(slurp(dir_ / "after.json").c_str());
    ASSERT_TRUE(after.IsObject() && after.HasMember("coins"));
    EXPECT_EQ(after["coins"].GetInt(), 40);
}

// The folders the game makes are private from the start; a folder that was already there keeps
// the mode its owner gave it (a group's shared folder, a system one when run as root), with a
// warning when it is open to others. What the game writes inside is the player's alone.
TEST_F(DataFolderTest, OnlyTheFoldersTheGameMakesAreMadePrivate) {
    struct Case {
        const char* name;
        std::string dataDir;
        std::optional<unsigned> existingMode;  // none: the game makes it, and its parent
        unsigned modeAfter;
        bool warned;
    };
    const Case cases[] = {
        {"made by the game", "new/data", std::nullopt, 0700, false},
        {"a group's shared folder", "shared", 02775, 02775, true},
        {"open to everyone", "open", 0777, 0777, true},
        {"already private", "private", 0700, 0700, false},
    };
    // key alt takes a screenshot into the data folder; the sound switch writes an analytics event.
    const fs::path script = writeScript("files.txt", "set tutorial_completed true\nwait 2\nkey alt\nwait 0.2\n"
                                                     "press settings\nwait 1\npress sound\nwait 0.2\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir_ / c.dataDir;
        if (c.existingMode) {
            fs::create_directories(data);
            ASSERT_EQ(::chmod(data.c_str(), *c.existingMode), 0);
        }
        const programchild::Outcome o = programchild::run(headless({"--data-dir", data.string(), "--script", script.string()}));
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.err.find("[files] the data folder '" + data.string() + "' is open to others") != std::string::npos,
                  c.warned) << o.err;

        struct stat st {};
        ASSERT_EQ(::stat(data.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.modeAfter) << std::oct << (st.st_mode & 07777);
        if (!c.existingMode) {
            ASSERT_EQ(::stat(data.parent_path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u) << "the parent the game made too";
        }
        bool screenshot = false;
        for (const auto& entry : fs::directory_iterator(data)) {
            SCOPED_TRACE(entry.path().filename().string());
            screenshot |= entry.path().extension() == ".png";
            ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        EXPECT_TRUE(screenshot);
        EXPECT_TRUE(fs::exists(data / "store.sqlite"));
        EXPECT_TRUE(fs::exists(data / "analytics.jsonl"));
    }
}

// SQLite opens only so long a path (links resolved, the journal's suffix added): such a folder is
// refused before anything runs, in a window as headless, never played in a session that keeps
// nothing. One that just fits keeps what was set.
TEST_F(DataFolderTest, AFolderTooDeepForTheStoreIsRefused) {
    // An absolute folder of exactly `length` bytes below the test's folder.
    const auto folderOf = [this](size_t length) {
        std::string path = dir_.string();
        while (path.size() < length) path += "/" + std::string(std::min<size_t>(100, length - path.size() - 1), 'd');
        fs::create_directories(path);
        fs::permissions(path, fs::perms::owner_all);
        return fs::path(path);
    };
    // 491 bytes + "/store.sqlite-journal" are the 512 SQLite takes here.
    const fs::path fits = folderOf(491), tooLong = folderOf(492);
    fs::create_directory_symlink(tooLong, dir_ / "link");
    struct Case {
        const char* name;
        fs::path dataDir;
        bool window;
        bool refused;
    };
    const Case cases[] = {
        {"just fits", fits, false, false},
        {"a byte too long", tooLong, false, true},
        {"a short link to the long folder", dir_ / "link", false, true},
        {"a window session", tooLong, true, true},
    };
    const fs::path set = writeScript("set.txt", "set coins 7\nwait 0.1\n");
    const fs::path check = writeScript("check.txt", "store kept.json\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch launch = headless({"--data-dir", c.dataDir.string(), "--script", set.string()});
        if (c.window) launch.args.erase(launch.args.begin());
        const programchild::Outcome o = programchild::run(launch);
        if (!c.refused) {
            ASSERT_EQ(o.code, 0) << o.err;
            ASSERT_EQ(programchild::run(headless({"--data-dir", c.dataDir.string(), "--script", check.string()})).code, 0);
            EXPECT_NE(slurp(dir_ / "kept.json").find(R"("coins":7)"), std::string::npos) << slurp(dir_ / "kept.json");
            continue;
        }
        EXPECT_EQ(o.code, 2);
        EXPECT_TRUE(oneLine(o.err)) << o.err;
        EXPECT_EQ(o.err.rfind("the data folder '" + c.dataDir.string() + "' cannot hold the store: its path is", 0), 0u)
            << o.err;
        EXPECT_FALSE(fs::exists(tooLong / "store.sqlite")) << "nothing of the run may start";
    }
}

TEST_F(DataFolderTest, UnusableScriptOrAssetsFoldersExitTwoWithOneLine) {
    fs::create_directories(dir_ / "a-folder");
    fs::create_directories(dir_ / "empty-assets");
    std::ofstream(dir_ / "a-file") << "x";
    const fs::path ok = writeScript("ok.txt", "wait 0.1\nstore never.json\n");
    const std::string data = (dir_ / "data").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Relative assets names are given on purpose: the message must show them joined to the working
    // directory. The script in the last three would write never.json, so its absence shows that
    // the refusal came before the script.
    const Case cases[] = {
        {{"--script", (dir_ / "a-folder").string()}, "cannot read script '" + (dir_ / "a-folder").string() + "': it is a folder\n"},
        {{"--assets", "missing", "--script", ok.string()}, "--assets '" + (dir_ / "missing").string() + "' is not a folder\n"},
        {{"--assets", "a-file", "--script", ok.string()}, "--assets '" + (dir_ / "a-file").string() + "' is not a folder\n"},
        {{"--assets", "empty-assets", "--script", ok.string()},
         "--assets '" + (dir_ / "empty-assets").string() + "' holds no pListFiles/game-assets-1.plist\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const programchild::Outcome o = programchild::run(headless(args));
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.err, c.message);
        EXPECT_FALSE(fs::exists(dir_ / "never.json"));
    }

    // A program away from any assets, with no variable naming them: it says where it looked.
    fs::create_directories(dir_ / "bin");
    // The copy keeps the file's permissions, so it can be run, but it has no assets beside it.
    fs::copy_file(TALLOWBRINE_BINARY, dir_ / "bin/tallowbrine");
    Launch alone = headless({"--data-dir", data, "--script", ok.string()});
    alone.binary = (dir_ / "bin/tallowbrine").string();
    alone.env["TALLOWBRINE_ASSETS"] = "";
    const programchild::Outcome o = programchild::run(alone);
    EXPECT_EQ(o.code, 2);
    // The message lists several places, so it is checked for being one line and then for its
    // parts, not as a whole.
    EXPECT_TRUE(oneLine(o.err)) << o.err;
    EXPECT_NE(o.err.find("no assets folder found"), std::string::npos) << o.err;
    // The path is expected as the program builds it from its own folder, with the ".." still in
    // it.
    EXPECT_NE(o.err.find("'" + (dir_ / "bin/../share/tallowbrine/assets").string() + "'"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("'assets'"), std::string::npos) << o.err;
}

}  // namespace
