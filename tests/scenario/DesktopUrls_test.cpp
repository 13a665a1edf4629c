// Web addresses on the desktop: only http and https are handed to xdg-open, as an argument
// vector; headless nothing is started; the addresses themselves come from config/platform.json
// unless the environment overrides them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include <rapidjson/document.h>

#include "DesktopFixture.h"
#include "app/desktop/UrlOpener.h"
#include "engine/FileUtils.h"
#include "game/platform/PlatformBridge.h"

namespace fs = std::filesystem;
using app::desktop::urlOpenCommand;
using app::desktop::UrlOpener;
using Argv = std::vector<std::string>;

namespace {

// Follows a web address from its setting to the process that opens it. The first tests ask which
// texts become an argument vector at all. The next use openers with a spawner that just records,
// or with harmless real programs, to see what is started, logged and collected afterwards. The
// last look at where an address comes from: the environment first, then config/platform.json, then
// the built-in fallback. They work on an assets folder of their own, except the final one, which
// holds the shipped settings against the opener's own rule.
TEST(DesktopUrlCommand, OnlyHttpAndHttpsAddressesBecomeAnArgumentVector) {
    // Shell characters mean nothing to an argument vector; they pass as part of the address.
    const std::string accepted[] = {
        "https://corvalune.games/support/new",
        "http://a",
        "HTTPS://Example.com/path?q=1&r=$(reboot)#f",
        "https://example.com/caf\xC3\xA9",
    };
    for (const std::string& url : accepted) {
        const auto command = urlOpenCommand(url);
        ASSERT_TRUE(command.has_value()) << url;
        EXPECT_EQ(*command, (Argv{"xdg-open", url})) << "the address is one argument, as it is";
    }
    // The semicolon passes, and the program's name can be replaced.
    EXPECT_EQ(urlOpenCommand("https://x/;echo", "opener"), (Argv{"opener", "https://x/;echo"}));

    const std::string refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/",
        "mailto:someone@example.com",
        "-https://example.com",
        "--help",
        "https:",
        "https://",
        "https:///path",
        "http:example.com",
        "https://a b",
        "https://a\n",
        "https://a\t",
        "https://a\x7f",
        "https://x/;rm -rf ~",
        "https://" + std::string(9000, 'a'),
    };
    for (const std::string& url : refused) EXPECT_EQ(urlOpenCommand(url), std::nullopt) << url;
    EXPECT_EQ(urlOpenCommand("https://example.com", ""), std::nullopt) << "no program, nothing to run";
}

class DesktopUrlsTest : public desktoptest::DesktopFixture {
protected:
    /// A spawner that only records what it was asked to start.
    UrlOpener::Spawner recorder() {
        // The lambda writes into this fixture, so whoever holds it must not call it once the test
        // is over.
        return [this](const Argv& argv) {
            spawned.push_back(argv);
            // -1 is what a failed start returns, so the opener has no child to collect.
            return pid_t(-1);
        };
    }
    bool logged(const std::string& start) const {
        for (const std::string& line : logLines())
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }
    std::vector<Argv> spawned;
};

TEST_F(DesktopUrlsTest, HeadlessNothingIsEverStarted) {
    // The address is a good one, so the false alone must keep it from being started.
    UrlOpener opener(false, "xdg-open", recorder());
    opener.open("https://corvalune.games/");
    EXPECT_TRUE(spawned.empty());

    // The platform side installed headless records the address for the driver and starts nothing.
    PCContactSupport();
    EXPECT_EQ(urls, std::vector<std::string>{supportPageUrl()});
    EXPECT_TRUE(spawned.empty());
}

TEST_F(DesktopUrlsTest, InAWindowTheBridgesAddressesGoToXdgOpen) {
    app::desktop::DesktopSettings settings;
    // headless is not set here, unlike in the settings the fixture installs first. The recorder
    // must be in place before installing, or the calls below would start real programs.
    settings.spawner = recorder();
    installDesktop(settings);

    PCContactSupport();
    PCMoreApps();
    PCShare();
    PCRateApp("home_scene");
    const std::vector<Argv> expected = {{"xdg-open", supportPageUrl()},
                                        {"xdg-open", developerPageUrl()},
                                        {"xdg-open", app::desktop::sharePageUrl()},
                                        {"xdg-open", app::desktop::ratePageUrl()}};
    EXPECT_EQ(spawned, expected);
}

TEST_F(DesktopUrlsTest, ARefusedAddressIsLoggedAndNotStarted) {
    // This opener may start programs, so it is the refusal alone that stops these addresses.
    UrlOpener opener(true, "xdg-open", recorder());
    opener.open("file:///etc/shadow");
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(logged("[desktop] not opening 'file:///etc/shadow'"));
    // What was refused is echoed escaped and shortened, never raw to the terminal.
    opener.open("javascript:\x1b]0;owned\x07\n");
    EXPECT_TRUE(logged("[desktop] not opening 'javascript:\\x1b]0;owned\\x07\\n': only http"));
    opener.open("ftp://" + std::string(1 << 20, 'a'));
    EXPECT_TRUE(logged("[desktop] not opening 'ftp://" + std::string(74, 'a') + "\xE2\x80\xA6' (1048582 bytes): only http"));
    EXPECT_TRUE(spawned.empty());
}

TEST_F(DesktopUrlsTest, StartedChildrenAreReapedWithoutWaitingForThem) {
    // With no spawner given, real children are started; `true` ignores the address and exits.
    UrlOpener opener(true, "true");
    opener.open("https://example.invalid/");
    opener.open("https://example.invalid/again");
    // Either child may already have ended and been collected, so no exact number can be expected
    // here.
    EXPECT_LE(opener.pendingChildren(), 2u);
    // `true` ends at once; collecting it must not need a blocking wait. Bounded, not timed.
    for (int i = 0; i < 500 && opener.reapFinished() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above stops as soon as nothing is pending, and gives up after 500 rounds of 10 ms,
    // about 5 s.
    EXPECT_EQ(opener.pendingChildren(), 0u);
}

TEST_F(DesktopUrlsTest, AProgramThatCannotStartIsOneLogLine) {
    UrlOpener opener(true, "tallowbrine-no-such-opener");
    opener.open("https://example.invalid/");
    // A failed start must leave nothing behind to wait for.
    EXPECT_EQ(opener.pendingChildren(), 0u);
    EXPECT_TRUE(logged("[desktop] cannot start 'tallowbrine-no-such-opener'"));
}

// A PATH with an empty entry means the working directory; an opener planted there must not run.
TEST_F(DesktopUrlsTest, TheOpenerComesFromTheSystemsFoldersAndRunsWithTheirPath) {
    const fs::path here = fs::current_path();
    const fs::path scratch = fs::path(dataDir()) / "planted";
    fs::create_directories(scratch);
    const fs::path marker = scratch / "ran";
    const std::string planted = "tallowbrine-planted-opener";
    // The planted program leaves a marker if it ever runs, so a missing marker at the end shows
    // that it did not.
    std::ofstream(scratch / planted) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    fs::permissions(scratch / planted, fs::perms::owner_all);
    const char* savedPath = std::getenv("PATH");
    // Copied before PATH is changed, since setenv may invalidate the pointer getenv returned.
    const std::string keep = savedPath ? savedPath : "";
    ::setenv("PATH", (":" + scratch.string() + ":/usr/bin:/bin").c_str(), 1);
    // From here the planted program can be reached in two ways, through the empty entry before the
    // first colon and through the folder's own entry, so a search along PATH would find it.
    fs::current_path(scratch);

    EXPECT_EQ(app::desktop::spawnDetached({planted, "https://example.invalid/"}), -1);
    EXPECT_TRUE(logged("[desktop] cannot start '" + planted + "': not found in /usr/local/bin:/usr/bin:/bin"));
    // The shell expands $PATH in the child, so the file records what the child was given. It lands
    // in the scratch folder, the working directory the child inherits.
    const pid_t child = app::desktop::spawnDetached({"sh", "-c", "printf %s \"$PATH\" > path.txt"});
    ASSERT_GT(child, 0);
    // The child is waited for because its file must be complete before it is read.
    int status = 0;
    ::waitpid(child, &status, 0);

    fs::current_path(here);
    ::setenv("PATH", keep.c_str(), 1);
    EXPECT_FALSE(fs::exists(marker));
    std::ifstream in(scratch / "path.txt");
    std::string childPath;
    std::getline(in, childPath);
    EXPECT_EQ(childPath, "/usr/local/bin:/usr/bin:/bin");
}

class DesktopUrlSettingsTest : public desktoptest::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // A value left in the environment would win over the file, so the variable is cleared
        // before the test as well as after it.
        unsetenv(kEnv);
        assets = fs::path(dataDir()) / "assets";
        fs::create_directories(assets / "config");
        // From here the settings are looked for in this test's own folder, which holds no
        // platform.json until a test writes one.
        engine::FileUtils::getInstance()->setAssetsRoot(assets.string());
    }
    void TearDown() override {
        unsetenv(kEnv);
        DesktopFixture::TearDown();
    }
    void writeSettings(const std::string& text) const { std::ofstream(assets / "config" / "platform.json") << text; }
    static std::string setting() { return platformUrlSetting("supportUrl", kEnv, "https://fallback.example/"); }

    // A name used just for these tests, so the program's real settings in the environment do not
    // disturb them.
    static constexpr const char* kEnv = "TALLOWBRINE_TEST_SETTING_URL";
    fs::path assets;
};

TEST_F(DesktopUrlSettingsTest, TheFileGivesTheAddressAndItsFaultsFallBackToTheBuiltInOne) {
    struct Case {
        const char* name;
        const char* file;  // null: no file
        std::string expected;
        size_t logLines;
    };
    const std::string fallback = "https://fallback.example/";
    // Parsing a million open brackets once overflowed the stack.
    const std::string deep(1000000, '[');
    // Well formed and with a good address in it, so its size, over 100 KiB, is the one thing that
    // can send it to the fallback.
    const std::string huge = R"({"supportUrl": "https://file.example/help", "pad": ")" + std::string(100 * 1024, 'x') + "\"}";
    // The table keeps plain pointers into deep and huge, which therefore have to stay alive as
    // long as it does. A missing file falls back without a word; a file that is there but unusable
    // costs one log line.
    const Case cases[] = {
        {"from the file", R"({"supportUrl": "https://file.example/help"})", "https://file.example/help", 0},
        {"no file, as a phone shell has", nullptr, fallback, 0},
        {"not JSON", "{supportUrl: ", fallback, 1},
        {"a list", R"(["https://file.example/help"])", fallback, 1},
        {"key missing", R"({"developerUrl": "https://file.example/dev"})", fallback, 1},
        {"not a text", R"({"supportUrl": 42})", fallback, 1},
        {"empty text", R"({"supportUrl": ""})", fallback, 1},
        {"a million open brackets", deep.c_str(), fallback, 1},
        {"far too large", huge.c_str(), fallback, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(assets / "config" / "platform.json");
        if (c.file) writeSettings(c.file);
        // Lines logged by the setup or an earlier case would otherwise be counted for this one.
        headless().clearLogLines();
        EXPECT_EQ(setting(), c.expected);
        EXPECT_EQ(logLines().size(), c.logLines);
    }
}

TEST_F(DesktopUrlSettingsTest, TheEnvironmentOverridesTheFileUnlessItIsEmpty) {
    writeSettings(R"({"supportUrl": "https://file.example/help"})");
    setenv(kEnv, "https://env.example/help", 1);
    EXPECT_EQ(setting(), "https://env.example/help");
    // Set but empty counts as not set, so the file's address comes back.
    setenv(kEnv, "", 1);
    EXPECT_EQ(setting(), "https://file.example/help");
}

TEST(DesktopShippedSettings, TheAssetsHoldFourWebAddressesTheOpenerAccepts) {
    std::ifstream in(std::string(TALLOWBRINE_ASSETS_DIR) + "/config/platform.json");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    ASSERT_TRUE(doc.IsObject());
    for (const char* key : {"supportUrl", "developerUrl", "rateUrl", "shareUrl"}) {
        // This has to be an ASSERT: the next line reads the value as a string, and rapidjson
        // asserts if it is anything else.
        ASSERT_TRUE(doc.HasMember(key) && doc[key].IsString()) << key;
        EXPECT_TRUE(app::desktop::isOpenableUrl(doc[key].GetString())) << key;
    }
}

}  // namespace
