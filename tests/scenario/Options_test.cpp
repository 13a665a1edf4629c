// The program's command line: each option, and every kind of bad argument list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Options.h"

namespace {

using app::parseOptions;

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
                      "--mute", "--no-ads", "--trace", "t.jsonl", "--script", "s.txt"});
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
        {{"--seed", "-1"}, "--seed wants a whole number"},
        {{"--seed", "4294967296"}, "--seed wants a whole number"},
        {{"--seed", "12ab"}, "--seed wants a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const app::OptionsResult r = parseOptions(c.args);
        EXPECT_FALSE(r.options);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
    }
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

TEST(Options, AssetsFolderPrefersTheEnvironment) {
    const char* saved = std::getenv("TALLOWBRINE_ASSETS");
    const std::string keep = saved ? saved : "";
    ::setenv("TALLOWBRINE_ASSETS", "/somewhere/assets", 1);
    EXPECT_EQ(app::defaultAssetsDir("/x/build/app/app/tallowbrine"), "/somewhere/assets");
    ::unsetenv("TALLOWBRINE_ASSETS");

    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof(here)), nullptr);
    char scratch[] = "/tmp/tallowbrine-options-XXXXXX";
    ASSERT_NE(::mkdtemp(scratch), nullptr);
    ASSERT_EQ(::chdir(scratch), 0);
    // No ./assets here: the source tree's folder, seen from build/<dir>/app/.
    EXPECT_EQ(app::defaultAssetsDir("/x/build/app/app/tallowbrine"), "/x/build/app/app/../../../assets");
    ASSERT_EQ(::mkdir("assets", 0700), 0);
    EXPECT_EQ(app::defaultAssetsDir("/x/build/app/app/tallowbrine"), "assets");
    // Installed: share/ beside bin/ is found even with an ./assets in the way.
    const std::string root = scratch;
    for (const char* dir : {"/usr", "/usr/bin", "/usr/share", "/usr/share/tallowbrine", "/usr/share/tallowbrine/assets"})
        ASSERT_EQ(::mkdir((root + dir).c_str(), 0700), 0) << dir;
    EXPECT_EQ(app::defaultAssetsDir(root + "/usr/bin/tallowbrine"), root + "/usr/bin/../share/tallowbrine/assets");
    for (const char* dir : {"/usr/share/tallowbrine/assets", "/usr/share/tallowbrine", "/usr/share", "/usr/bin", "/usr"})
        ::rmdir((root + dir).c_str());
    ::rmdir("assets");
    EXPECT_EQ(::chdir(here), 0);
    ::rmdir(scratch);
    if (saved) ::setenv("TALLOWBRINE_ASSETS", keep.c_str(), 1);
}

}  // namespace
