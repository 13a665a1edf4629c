// The program's command line: each option, and every kind of bad argument list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/AssetsFolder.h"
#include "app/Options.h"

namespace {

using app::parseOptions;

// Covers the way from an argument list to a usable setup: parseOptions gives either options or a
// one-line error, findAssetsFolder picks the folder with the atlas, and withAbsolutePaths ties
// relative paths to the working directory. Most tests walk a table of cases and need nothing but
// their arguments. The search for the assets is different: it changes the working directory and an
// environment variable, both shared by the whole process, and must put them back.
TEST(Options, DefaultsWithoutArguments) {
    const app::OptionsResult r = parseOptions({});
    ASSERT_TRUE(r.options);
    EXPECT_FALSE(r.options->headless);
    EXPECT_FALSE(r.options->framePixels);
    EXPECT_FALSE(r.options->seed);
    EXPECT_FALSE(r.options->mute);
    EXPECT_FALSE(r.options->noAds);
    EXPECT_TRUE(r.options->scriptFile.empty());
}

TEST(Options, EveryOptionIsRead) {
    const app::OptionsResult r =
        parseOptions({"--headless", "--size", "1080x2160", "--data-dir", "/tmp/d", "--assets", "a", "--seed", "4294967295",
                      "--mute", "--no-ads", "--trace", "t.jsonl", "--script", "s.txt", "--scores", "https://scores.example"});
    ASSERT_TRUE(r.options) << r.error;
    const app::Options& o = *r.options;
    EXPECT_TRUE(o.headless);
    ASSERT_TRUE(o.framePixels);
    EXPECT_EQ(*o.framePixels, engine::Size(1080, 2160));
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "a");
    ASSERT_TRUE(o.seed);
    EXPECT_EQ(*o.seed, 4294967295u);
    EXPECT_TRUE(o.mute);
    EXPECT_TRUE(o.noAds);
    EXPECT_EQ(o.traceFile, "t.jsonl");
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.scoresUrl, "https://scores.example");
}

TEST(Options, BadArgumentsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--fullscreen"}, "unknown argument '--fullscreen'"},
        {{"headless"}, "unknown argument 'headless'"},
        {{"--size"}, "--size needs a value"},
        {{"--script"}, "--script needs a value"},
        {{"--data-dir", ""}, "--data-dir needs a value"},
        {{"--size", "720"}, "--size wants WxH"},
        {{"--size", "720x"}, "--size wants WxH"},
        {{"--size", "0x1280"}, "--size wants WxH"},
        {{"--size", "-720x1280"}, "--size wants WxH"},
        {{"--size", "720.5x1280"}, "--size wants WxH"},
        {{"--size", "99999x1280"}, "--size wants WxH"},
        {{"--size", "720X1280"}, "--size wants WxH"},
        // Beyond what a texture and a capture hold: 16384x16384 once took gigabytes.
        {{"--size", "16384x16384"}, "--size wants WxH in pixels, each from 1 to 4096"},
        {{"--size", "720x4097"}, "--size wants WxH"},
        {{"--\x1b[2J\x07"}, "unknown argument '--\\x1b[2J\\x07'"},
        {{"--size", std::string(5000, '9')}, "' (5000 bytes)"},
        {{"--seed", "-1"}, "--seed wants a whole number"},
        {{"--seed", "4294967296"}, "--seed wants a whole number"},
        {{"--seed", "12ab"}, "--seed wants a whole number"},
        {{"--seed=-1"}, "--seed wants a whole number"},
        {{"--scores"}, "--scores needs a value"},
        {{"--scores", "file:///etc/passwd"}, "--scores wants an http:// or https:// address"},
        {{"--scores", "scores.example"}, "--scores wants an http:// or https:// address"},
        {{"--scores", "http://"}, "--scores wants an http:// or https:// address"},
        {{"--size="}, "--size needs a value"},
        {{"--headless=maybe"}, ""},
        {{"--mute", "--bogus", "--no-ads"}, "unknown argument '--bogus'"},
        {{"-x"}, "unknown argument '-x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const app::OptionsResult r = parseOptions(c.args);
        EXPECT_FALSE(r.options);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(Options, HelpVersionAndTheJoinedAndRepeatedForms) {
    const struct {
        std::vector<std::string> args;
        bool help, version;
        uint32_t seed;
        std::string script;
    } cases[] = {
        {{"-h"}, true, false, 0, ""},
        {{"--help", "--seed", "3"}, true, false, 3, ""},
        {{"--version"}, false, true, 0, ""},
        {{"--seed=7", "--script=s.txt"}, false, false, 7, "s.txt"},
        {{"--seed", "1", "--seed", "2"}, false, false, 2, ""},  // the last one counts, as before
        {{"--script", "--mute"}, false, false, 0, "--mute"},     // the next word is the value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const app::OptionsResult r = parseOptions(c.args);
        ASSERT_TRUE(r.options) << r.error;
        EXPECT_EQ(r.options->showHelp, c.help);
        EXPECT_EQ(r.options->showVersion, c.version);
        // An unset seed reads as 0 here, so the cases without one list 0.
        EXPECT_EQ(r.options->seed.value_or(0), c.seed);
        EXPECT_EQ(r.options->scriptFile, c.script);
        // This matters for "--script --mute": the word was taken as the script's name and must not
        // also switch the sound off.
        EXPECT_FALSE(r.options->mute);
    }
    // rfind from position 0 can match only at the start, so this asks whether the text begins with
    // the program's name.
    EXPECT_EQ(app::versionText().rfind("tallowbrine ", 0), 0u);
    EXPECT_NE(app::usageText().find("--version"), std::string::npos);
}

TEST(Options, FrameSizes) {
    const std::pair<const char*, engine::Size> cases[] = {
        {"768x1024", {768, 1024}}, {"720x1280", {720, 1280}}, {"1080x2160", {1080, 2160}}, {"720x1520", {720, 1520}},
        {"1x1", {1, 1}},
    };
    for (const auto& [text, size] : cases) {
        const auto parsed = app::parseFrameSize(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(*parsed, size) << text;
    }
}

// Each place in the search order is tried only when it holds the atlas; one that is merely a
// folder is passed over.
TEST(Options, AssetsFolderIsTheFirstPlaceThatHoldsTheAtlas) {
    namespace fs = std::filesystem;
    const char* saved = std::getenv("TALLOWBRINE_ASSETS");
    // A copy, because the later setenv and unsetenv calls may make the pointer from getenv
    // invalid. After that, saved only tells whether the variable was set at all.
    const std::string keep = saved ? saved : "";
    const fs::path here = fs::current_path();
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a literal.
    char scratch[] = "/tmp/tallowbrine-options-XXXXXX";
    ASSERT_NE(::mkdtemp(scratch), nullptr);
    const fs::path root = scratch;
    // "assets" is searched relative to the working directory, so the test moves into its own empty
    // folder.
    fs::current_path(root);
    auto withAtlas = [&](const fs::path& dir) {
        // Opening a file for writing does not create its folders, so they have to come first.
        fs::create_directories(dir / "pListFiles");
        std::ofstream(dir / app::kAssetsMarker) << "<plist/>";
    };
    const std::string exe = (root / "usr/bin/tallowbrine").string();
    // The ".." stays in the text because results are compared as strings, not as resolved paths.
    const std::string installed = (root / "usr/bin/../share/tallowbrine/assets").string();
    const std::string sourceTree = (root / "usr/bin/../../../assets").string();

    ::unsetenv("TALLOWBRINE_ASSETS");
    // Nothing exists yet, so the search fails, and its error must name each place it tried.
    const app::AssetsFolder none = app::findAssetsFolder("", exe);
    EXPECT_TRUE(none.dir.empty());
    for (const std::string& place : {installed, std::string("assets"), sourceTree})
        EXPECT_NE(none.error.find("'" + place + "'"), std::string::npos) << none.error;

    fs::create_directories("assets");
    EXPECT_TRUE(app::findAssetsFolder("", exe).dir.empty()) << "an empty ./assets is not enough";
    withAtlas("assets");
    EXPECT_EQ(app::findAssetsFolder("", exe).dir, "assets");
    // The system can follow "usr/bin/../share" only if usr/bin exists, so the folder is made
    // though it stays empty.
    fs::create_directories(root / "usr/bin");
    withAtlas(root / "usr/share/tallowbrine/assets");
    EXPECT_EQ(app::findAssetsFolder("", exe).dir, installed) << "an installed copy comes before ./assets";
    ::setenv("TALLOWBRINE_ASSETS", (root / "env").c_str(), 1);
    EXPECT_EQ(app::findAssetsFolder("", exe).dir, installed) << "a variable naming no atlas is passed over";
    withAtlas(root / "env");
    // Once it holds the atlas, the variable's folder wins over both the installed copy and
    // ./assets, which are still there.
    EXPECT_EQ(app::findAssetsFolder("", exe).dir, (root / "env").string());

    // What --assets names is used or refused, never searched past.
    struct Case {
        std::string chosen;
        std::string error;
    };
    fs::create_directories(root / "empty");
    std::ofstream(root / "file") << "x";
    // The variable, the installed copy and ./assets all hold the atlas by now, so an empty result
    // for the first three cases shows that the search did not fall back on them.
    const Case cases[] = {
        {(root / "missing").string(), "--assets '" + (root / "missing").string() + "' is not a folder"},
        {(root / "file").string(), "--assets '" + (root / "file").string() + "' is not a folder"},
        {(root / "empty").string(), "--assets '" + (root / "empty").string() + "' holds no pListFiles/game-assets-1.plist"},
        {"assets", ""},
    };
    for (const Case& c : cases) {
        const app::AssetsFolder found = app::findAssetsFolder(c.chosen, exe);
        EXPECT_EQ(found.error, c.error);
        // An accepted folder comes back exactly as it was given, here the relative "assets".
        EXPECT_EQ(found.dir, c.error.empty() ? c.chosen : "");
    }

    // Leaves the scratch folder before deleting it; otherwise later tests would run in a working
    // directory that no longer exists.
    fs::current_path(here);
    fs::remove_all(root);
    // A variable that was unset is removed again, since setting it to an empty text would not be
    // the same state.
    if (saved) ::setenv("TALLOWBRINE_ASSETS", keep.c_str(), 1);
    else ::unsetenv("TALLOWBRINE_ASSETS");
}

TEST(Options, RelativePathsAreMadeAbsoluteAgainstTheWorkingDirectory) {
    app::Options options;
    options.dataDir = "rel";
    options.assetsDir = "./a";
    options.traceFile = "/abs/trace";
    options.scriptFile = "s/script.txt";
    const app::Options resolved = app::withAbsolutePaths(options);
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(resolved.dataDir, here + "/rel");
    // The path is joined to the working directory without tidying, so the "./" stays in it.
    EXPECT_EQ(resolved.assetsDir, here + "/./a");
    EXPECT_EQ(resolved.traceFile, "/abs/trace");
    EXPECT_EQ(resolved.scriptFile, here + "/s/script.txt");
    EXPECT_EQ(app::withAbsolutePaths({}).dataDir, "") << "unset stays unset";
}

}  // namespace
