// The record a scripted game leaves, and `tallowbrine --replay` on it: the script's "gameseed"
// names the seed, and the replay runs with nothing but the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/model/Record.h"
#include "game/progress/GameRecords.h"
#include "support/ProgramChild.h"

namespace {

namespace fs = std::filesystem;
using programchild::slurp;

// Checks the path from a played game to its replay: a script plays a game headless, the record it
// leaves is read from the data folder, and replay() gives that file to a second process started
// with --replay. The replay must report the same game, refuse a record whose score was altered,
// and name the reason when the file is no record at all. The tests share a folder named after the
// process id, which SetUp() empties before each one.
class ReplayProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. The name can come
        // back in a later process, so leftovers are removed before the folder is made; removing a
        // missing folder is no error.
        dir = fs::temp_directory_path() / ("tallowbrine-replay-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    programchild::Outcome replay(const fs::path& file) {
        programchild::Launch launch;
        launch.args = {"--replay", file.string()};
        launch.cwd = dir;
        launch.outFile = dir / "out.json";
        // Nothing but the file: no assets, no data folder.
        launch.env = {{"TALLOWBRINE_ASSETS", "/nonexistent"}, {"HOME", "/nonexistent"}, {"XDG_DATA_HOME", ""}};
        return programchild::run(launch);
    }

    fs::path dir;
};

TEST_F(ReplayProgramTest, AScriptedGameIsDealtFromItsGameSeedAndReplaysAlone) {
    // The gameseed line has to come before the press that starts the game. 4000000000 is above the
    // signed 32-bit limit of 2147483647 but fits in 32 unsigned bits, so a seed squeezed through
    // an int would show. Pressing back and then yes leaves the game, which gives the reason
    // "left".
    std::ofstream(dir / "play.txt") << "set tutorial_completed true\nwait 2\ngameseed 4000000000\npress moves\n"
                                       "wait 1.5\ntap 400 700\nwait 1\npress back\nwait 1\npress yes\nwait 1\n";
    programchild::Launch play;
    play.args = {"--headless", "--data-dir", (dir / "data").string(), "--script", (dir / "play.txt").string()};
    play.cwd = dir;
    const programchild::Outcome played = programchild::run(play);
    ASSERT_EQ(played.code, 0) << played.err;

    const std::vector<std::string> records = listGameRecords((dir / "data").string());
    ASSERT_EQ(records.size(), 1u);
    std::string error;
    const std::optional<model::Record> record = model::readRecord(slurp(records[0]), &error);
    // Fatal on failure, because the optional is dereferenced from here on.
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->seed, 4000000000u);
    EXPECT_EQ(record->mode, model::kModeMoves);

    const programchild::Outcome replayed = replay(records[0]);
    EXPECT_EQ(replayed.code, 0) << replayed.err;
    // The whole output is compared, including field order and the final newline. The frame count
    // comes from the record, so the test does not depend on how many frames the script took.
    EXPECT_EQ(slurp(dir / "out.json"),
              R"({"consistent":true,"mode":"moves","seed":4000000000,"score":0,"reason":"left","hintsUsed":0,"frames":)" +
                  std::to_string(record->end->frame) + "}\n");

    // One point more than was played.
    model::Record cheat = *record;
    // The played score is 0, so the altered record claims 10. The seed and moves are unchanged and
    // still replay to 0, and the message must name both numbers.
    cheat.end->score += 10;
    std::ofstream(dir / "cheat.json") << model::writeRecord(cheat);
    const programchild::Outcome refused = replay(dir / "cheat.json");
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("the end: the record's score is 10, the replay's 0"), std::string::npos) << refused.err;
}

TEST_F(ReplayProgramTest, WhatIsNoRecordIsExitTwoWithItsReason) {
    std::ofstream(dir / "text.json") << "not json";
    // /dev/zero exists and can be opened but has no end, so the kind of file has to be checked
    // before its content is read. The folder is refused by the same check, while text.json passes
    // it and fails at parsing.
    const std::pair<fs::path, const char*> cases[] = {
        {dir / "missing.json", "no such file"},
        {"/dev/zero", "not a plain file"},
        {dir, "not a plain file"},
        {dir / "text.json", "the record is not JSON"},
    };
    for (const auto& [path, why] : cases) {
        const programchild::Outcome o = replay(path);
        EXPECT_EQ(o.code, 2) << path;
        EXPECT_NE(o.err.find(why), std::string::npos) << path << ": " << o.err;
    }
}

}  // namespace
