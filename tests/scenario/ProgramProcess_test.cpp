// The real `tallowbrine` binary run as a separate process: exit codes and messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include <rapidjson/document.h>

#include "engine/Renderer.h"
#include "support/ProgramChild.h"

namespace {

namespace fs = std::filesystem;

using programchild::Outcome;
using programchild::slurp;

// Starts the program with chosen arguments, waits for it to end and judges it by its exit code,
// its messages and the files it leaves. Every test goes through run(), which fills a Launch and
// hands it to programchild::run(). The child works in the fixture's scratch folder, so relative
// names in a script's store, dump and calls lines land where the test looks. SetUp() makes a new
// folder per test, but runs within one test share it, so a file from an earlier run is still there
// for later checks. Exit code 0 means a finished run, 2 refused arguments, input or display, 3 a
// missing node.
class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X's, so this has to be a writable array and
        // not a pointer to a literal; dir_ may copy it only after the call.
        char pattern[] = "/tmp/tallowbrine-process-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The error_code overload reports a failed removal without throwing, so clean-up cannot
        // turn a passed test into a failed one. TearDown() also runs when SetUp() stopped at its
        // assertion; dir_ is then empty and nothing is removed.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    static std::string script(const std::string& name) {
        // Built from the source folder because the child changes to the scratch folder before it
        // starts, where a path relative to the test's own folder would not lead to the scripts.
        return std::string(TALLOWBRINE_SOURCE_DIR) + "/tests/scenario/scripts/" + name;
    }

    /// Runs the binary in the scratch folder; `env` entries override (an empty value removes).
    Outcome run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
        programchild::Launch launch;
        launch.args = args;
        // programchild::run() also puts stderr.txt in this folder and reopens it for writing on
        // each start, so err holds the messages of the latest run alone.
        launch.cwd = dir_;
        launch.env = env;
        launch.outFile = dir_ / "stdout.txt";
        return programchild::run(launch);
    }

    std::vector<std::string> headless(const std::string& scriptName) const {
        // The data folder sits inside the scratch folder, which keeps saved progress from passing
        // between tests, and the fixed seed gives repeated runs the same random start.
        return {"--headless", "--data-dir", (dir_ / "data").string(), "--seed", "7", "--script", script(scriptName)};
    }

    fs::path dir_;
};

TEST_F(ProgramProcess, AScriptThatRunsToItsEndExitsZero) {
    const Outcome o = run(headless("ok.txt"));
    ASSERT_EQ(o.code, 0) << o.err;
    for (const char* file : {"dump.json", "store.json", "calls.json"}) {
        rapidjson::Document doc;
        // slurp() gives an empty text for a file that cannot be opened, and RapidJSON reports an
        // empty text as an error, so this also catches a file the script did not write.
        doc.Parse(slurp(dir_ / file).c_str());
        EXPECT_TRUE(!doc.HasParseError() && doc.IsObject()) << file;
        if (std::string(file) == "store.json") {
            // The EXPECT above lets the test go on after a failure, so the object and its member
            // are checked again here: RapidJSON's operator[] must not be used on a missing name.
            ASSERT_TRUE(doc.IsObject() && doc.HasMember("coins"));
            EXPECT_EQ(doc["coins"].GetInt(), 42);
        }
    }
    engine::Image shot;
    ASSERT_TRUE(engine::decodeImageFile((dir_ / "shot.png").string(), shot));
    // headless() passes no --size, so these are the dimensions the program takes by default.
    EXPECT_EQ(shot.width, 720);
    EXPECT_EQ(shot.height, 1280);
}

TEST_F(ProgramProcess, FailuresExitWithTheirCodeAndLine) {
    struct Case {
        const char* scriptName;
        int code;
        const char* message;
    };
    // A line that cannot be understood gives 2, while a well-formed press that finds no node gives
    // 3. The messages include their newline, so extra words at the end of the line would fail the
    // match.
    const Case cases[] = {
        {"bad_line.txt", 2, "script line 2: key wants back or alt, not 'home'\n"},
        {"missing_press.txt", 3, "script line 2: no visible node named 'no_such_node_anywhere'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scriptName);
        const Outcome o = run(headless(c.scriptName));
        EXPECT_EQ(o.code, c.code);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir_ / "never.json")) << "lines after the failure must not run";
    }
}

TEST_F(ProgramProcess, BadArgumentsExitTwoWithOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--size", "0x0"},
        {"--headless", "--no-such-option"},
        {"--headless", "--script"},
        {"--headless", "--script", "/no/such/script.txt"},
        {"--headless", "--data-dir", "/dev/null/tallowbrine", "--script", script("ok.txt")},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const Outcome o = run(args);
        EXPECT_EQ(o.code, 2);
        EXPECT_FALSE(o.err.empty());
        // The first newline must also be the last character. The check for an empty text above is
        // needed: for a size of 0, size() - 1 wraps round to the value of npos, which is what
        // find() returns, and the two would compare equal.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    }
}

TEST_F(ProgramProcess, AWindowWithoutADisplayIsRefused) {
    // x11 asked for by name, and no driver asked for at all (SDL then falls back to an offscreen
    // one, which is no display). The script only keeps a wrongly opened window from waiting forever.
    const std::string noDriver;
    // noDriver is default-constructed and so empty, which makes start() leave SDL_VIDEODRIVER out
    // of the child's environment instead of setting it to nothing.
    for (const std::string& driver : {std::string("x11"), noDriver}) {
        SCOPED_TRACE("SDL_VIDEODRIVER=" + driver);
        const Outcome o = run({"--data-dir", (dir_ / "data").string(), "--script", script("ok.txt")},
                              {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", driver}});
        EXPECT_EQ(o.code, 2);
        EXPECT_NE(o.err.find("no display"), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir_ / "store.json")) << "nothing of the script may run";
    }
}

TEST_F(ProgramProcess, AWindowRunsItsScriptInRealTime) {
    // Without --headless the program opens a window; SDL's dummy drivers stand in for screen and
    // sound, so the test needs neither.
    const Outcome o = run({"--data-dir", (dir_ / "data").string(), "--size", "360x640", "--script", script("ok.txt")},
                          {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_EQ(o.code, 0) << o.err;
    engine::Image shot;
    ASSERT_TRUE(engine::decodeImageFile((dir_ / "shot.png").string(), shot));
    // The picture has the size asked for on the command line, not the default 720x1280.
    EXPECT_EQ(shot.width, 360);
    EXPECT_EQ(shot.height, 640);
}

// Each of these once read without end, overflowed the stack, took gigabytes or echoed the raw
// bytes back; now each ends in one short, escaped line and exit 2.
TEST_F(ProgramProcess, HostileInputEndsInOneShortLine) {
    auto write = [&](const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode and a std::string keep NUL bytes and the exact
        // length.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string says;
    };
    const std::string data = (dir_ / "data").string();
    // The files are written while this table is built, before the first run. Lengths count the
    // whole line: "wait " and 1,048,576 digits make 1,048,581 bytes. The texts with a NUL pass
    // their length, 10 and 19, because a std::string made from the bare literal would stop at the
    // NUL.
    const Case cases[] = {
        {"a script that never ends", {"--headless", "--data-dir", data, "--script", "/dev/zero"},
         "cannot read script '/dev/zero': longer than 8 MB, the most a script may be\n"},
        {"a value 200,000 deep", {"--headless", "--data-dir", data, "--script", write("deep.txt", "set coins " + std::string(200000, '[') + "\n")},
         "(200000 bytes) is not JSON: nested deeper than 8 levels\n"},
        {"a line of a megabyte", {"--headless", "--data-dir", data, "--script", write("long.txt", "wait " + std::string(1 << 20, '1') + "\n")},
         "script line 1: the line is 1048581 bytes; a script line may be at most 262144\n"},
        {"a NUL after a number", {"--headless", "--data-dir", data, "--script", write("nul.txt", std::string("wait 0.1\0\n", 10))},
         "script line 1: '0.1\\x00' is not a number\n"},
        // Once written to the name cut at the NUL.
        {"a NUL in a file name", {"--headless", "--data-dir", data, "--script", write("nulname.txt", std::string("dump store.json\0.x\n", 19))},
         "script line 1: dump wants a file name without control characters, not 'store.json\\x00.x'\n"},
        {"a frame no texture holds", {"--headless", "--size", "16384x16384", "--data-dir", data, "--script", script("ok.txt")},
         "--size wants WxH in pixels, each from 1 to 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run(c.args);
        EXPECT_EQ(o.code, 2);
        // The failure text is cut to 400 characters so that a program echoing its input cannot
        // flood the test log.
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err.substr(0, 400);
        // No check for an empty text is needed first, as the message looked for above already
        // rules it out.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line";
        EXPECT_LT(o.err.size(), 400u);
        EXPECT_FALSE(fs::exists(dir_ / "store.json")) << "nothing of the script may run";
    }
}

// Texts from a script go into the store as given; everything written out must still be valid JSON.
TEST_F(ProgramProcess, EveryOutputIsValidUtf8WhateverTheScriptStored) {
    // The literal is split after \xff because b is a hex digit and would be read as part of the
    // escape. The bytes ff, fe and c0 can never occur in UTF-8.
    std::ofstream(dir_ / "bytes.txt", std::ios::binary) << "set name \"a\xff" "b\"\nset k\xfe\xc0 1\nwait 0.2\n"
                                                         "store store.json\ndump dump.json\ncalls calls.json\n";
    const Outcome o = run({"--headless", "--data-dir", (dir_ / "data").string(), "--trace", "trace.jsonl", "--script",
                           (dir_ / "bytes.txt").string()});
    ASSERT_EQ(o.code, 0) << o.err;
    auto validJson = [](const std::string& text) {
        rapidjson::Document doc;
        // By default RapidJSON lets malformed UTF-8 inside strings pass; this flag makes it a
        // parse error, without which the test would prove little.
        doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
        return !doc.HasParseError();
    };
    for (const char* file : {"store.json", "dump.json", "calls.json"}) EXPECT_TRUE(validJson(slurp(dir_ / file))) << file;
    std::istringstream trace(slurp(dir_ / "trace.jsonl"));
    // The trace holds one JSON value per line, and RapidJSON refuses a second root after the
    // first, so the lines are parsed one at a time.
    for (std::string line; std::getline(trace, line);) EXPECT_TRUE(validJson(line)) << line;
    rapidjson::Document store;
    store.Parse(slurp(dir_ / "store.json").c_str());
    ASSERT_TRUE(store.IsObject() && store.HasMember("name"));
    EXPECT_STREQ(store["name"].GetString(), "a\xEF\xBF\xBD" "b") << "the bad byte reads as U+FFFD";
    // The replacement is made byte by byte: fe and c0 in the key become two U+FFFD, each written
    // as EF BF BD.
    EXPECT_TRUE(store.HasMember("k\xEF\xBF\xBD\xEF\xBF\xBD"));
}

// The libraries under the window and the sound (ALSA, Wayland) print their own lines; they must
// not come before the program's one line.
TEST_F(ProgramProcess, LibraryChatterStaysOutOfTheErrorOutput) {
    const Outcome noDisplay = run({"--data-dir", (dir_ / "data").string(), "--script", script("ok.txt")},
                                  {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", ""}, {"SDL_VIDEODRIVER", ""}});
    EXPECT_EQ(noDisplay.code, 2);
    // Compared as a whole, not searched, so a single line from a library before or after the
    // message fails the test.
    EXPECT_EQ(noDisplay.err, "no display to open a window on; run with --headless\n");

    // With the real sound driver: a machine without a sound card makes ALSA talk.
    const Outcome window = run({"--data-dir", (dir_ / "data").string(), "--size", "360x640", "--script", script("ok.txt")},
                               {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "alsa"}});
    // The exit code must be 0 with or without a sound card: missing sound may not end the game.
    EXPECT_EQ(window.code, 0) << window.err;
    EXPECT_EQ(window.err.find("ALSA lib"), std::string::npos) << window.err;
}

TEST_F(ProgramProcess, HelpListsEveryOption) {
    const Outcome o = run({"--help"});
    EXPECT_EQ(o.code, 0);
    // The list ends with an environment variable, which the help has to name along with the
    // command-line options.
    for (const char* option : {"--headless", "--size", "--data-dir", "--assets", "--seed", "--mute", "--no-ads", "--trace",
                               "--script", "TALLOWBRINE_ASSETS"})
        EXPECT_NE(o.out.find(option), std::string::npos) << option;
}

}  // namespace
