/*
 * Exercises file lookup, whole-file reads and directory creation against a real temporary
 * directory made fresh for each test. The file object is a process-wide singleton, so SetUp and
 * TearDown reset it to keep one test's asset root or data directory out of the next. A log sink
 * collects messages as "[module] text", which lets tests count how often a failure is reported.
 */
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, since the setenv below may invalidate getenv's pointer. An empty
        // old_ means the variable was unset, which differs from set to "".
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer and dir is taken
        // from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "files-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        FileUtils::reset();
        engine::setLogSink([this](engine::LogLevel, const std::string& module, const std::string& message) {
            logged.push_back("[" + module + "] " + message);
        });
    }
    void TearDown() override {
        // The sink captures this, so it has to go before the fixture does.
        engine::setLogSink(nullptr);
        FileUtils::reset();
        fs::remove_all(dir);
    }
    static unsigned mode(const fs::path& path) {
        struct stat st {};
        // Keeps the permission bits and drops the file type. 0xFFFF has bits beyond 07777, so a
        // failed stat can't equal a real mode.
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
    }

    fs::path dir;
    std::vector<std::string> logged;
};

TEST_F(FilesTest, AssetNamesJoinTheRootAndAbsolutePathsPass) {
    struct Case {
        const char* root;
        const char* name;
        const char* expected;
    };
    // Trailing slashes on the root shrink to one separator, an empty root adds none, and an empty
    // name stays empty instead of naming the root.
    const Case cases[] = {
        {"assets", "soundFiles/click.mp3", "assets/soundFiles/click.mp3"},
        {"/opt/game/assets/", "fonts/a.ttf", "/opt/game/assets/fonts/a.ttf"},
        {"/opt/game/assets//", "a.png", "/opt/game/assets/a.png"},
        {"/opt/game/assets", "/tmp/absolute.png", "/tmp/absolute.png"},
        {"/", "a.png", "/a.png"},
        {"", "a.png", "a.png"},
        {"assets", "", ""},
    };
    for (const Case& c : cases) {
        FileUtils::getInstance()->setAssetsRoot(c.root);
        EXPECT_EQ(FileUtils::getInstance()->fullPathForFilename(c.name), c.expected)
            << "root '" << c.root << "', name '" << c.name << "'";
    }
}

TEST_F(FilesTest, ReadsReturnTheExactBytesOrNothingWithOneLogLine) {
    // The length is spelled out because the text holds a NUL at index 3, where a plain C string
    // would end.
    const std::string bytes("PNG\0\r\n\x1a\xff tail", 13);
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "blob.bin", std::ios::binary) << bytes;
    std::ofstream(dir / "empty.txt").flush();
    FileUtils* files = FileUtils::getInstance();
    files->setAssetsRoot(dir.string());

    EXPECT_EQ(files->readText("sub/blob.bin"), bytes);
    EXPECT_EQ(files->readBytes((dir / "sub" / "blob.bin").string()),
              std::vector<unsigned char>(bytes.begin(), bytes.end()));
    EXPECT_EQ(files->readText("empty.txt"), "");
    EXPECT_TRUE(files->isFileExist("sub/blob.bin"));
    EXPECT_TRUE(logged.empty());

    // A missing file, a directory and an empty name fail alike: no value and one log line per
    // read, so two after both.
    for (const char* unreadable : {"missing.txt", "sub", ""}) {
        SCOPED_TRACE(unreadable);
        logged.clear();
        EXPECT_EQ(files->readText(unreadable), std::nullopt);
        EXPECT_EQ(files->readBytes(unreadable), std::nullopt);
        EXPECT_EQ(logged.size(), 2u);
        EXPECT_FALSE(files->isFileExist(unreadable));
    }
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged[0].rfind("[files] ", 0), 0u) << logged[0];
}

TEST_F(FilesTest, TheDefaultDataDirectoryFollowsXdgThenHome) {
    const std::string home = (dir / "home").string();
    const std::string xdg = (dir / "xdg" / "data").string();
    struct Case {
        const char* name;
        const char* xdgValue;
        fs::path expected;
        std::vector<fs::path> created;  // each must be 0700
    };
    // The last two cases list nothing under created, because the second has already made those
    // directories.
    const Case cases[] = {
        {"XDG_DATA_HOME set", xdg.c_str(), fs::path(xdg) / "tallowbrine",
         {dir / "xdg", dir / "xdg" / "data", fs::path(xdg) / "tallowbrine"}},
        {"XDG_DATA_HOME unset", nullptr, fs::path(home) / ".local/share/tallowbrine",
         {fs::path(home) / ".local", fs::path(home) / ".local/share", fs::path(home) / ".local/share/tallowbrine"}},
        {"XDG_DATA_HOME relative is ignored", "relative/data", fs::path(home) / ".local/share/tallowbrine", {}},
        {"XDG_DATA_HOME empty is ignored", "", fs::path(home) / ".local/share/tallowbrine", {}},
    };
    // Made beforehand with mode 0755, so the check at the end shows that creating .local inside it
    // does not tighten it to 0700.
    fs::create_directory(home);
    ::chmod(home.c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv homeEnv("HOME", home.c_str());
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgValue);
        // Comes after the variables are set, so the directory is worked out anew from this case's
        // values.
        FileUtils::reset();
        EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), c.expected.string() + "/");
        EXPECT_TRUE(fs::is_directory(c.expected));
        for (const fs::path& created : c.created) EXPECT_EQ(mode(created), 0700u) << created;
    }
    EXPECT_EQ(mode(home), 0755u) << "an existing directory keeps its mode";
    EXPECT_FALSE(fs::exists("relative")) << "nothing created relative to the working directory";
}

TEST_F(FilesTest, AnExplicitDataDirectoryIsCreatedPrivateWithATrailingSlash) {
    const fs::path target = dir / "a" / "b" / "data";
    FileUtils::getInstance()->setWritablePath((target.string() + "//"));
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), target.string() + "/");
    for (const fs::path& p : {dir / "a", dir / "a" / "b", target}) EXPECT_EQ(mode(p), 0700u) << p;
}

TEST_F(FilesTest, CreateDirectoryReportsWhetherTheDirectoryExists) {
    std::ofstream(dir / "plain").flush();
    struct Case {
        fs::path path;
        bool exists;
    };
    // "trailing" / "" gives a path ending in a slash. plain is a regular file, so neither it nor
    // anything below it can be a directory.
    const Case cases[] = {
        {dir / "x" / "y" / "z", true},
        {dir / "x" / "y" / "z", true},  // again: already there
        {dir / "trailing" / "", true},
        {dir / "plain", false},
        {dir / "plain" / "below", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileUtils::createDirectory(c.path.string()), c.exists) << c.path;
        EXPECT_EQ(fs::is_directory(c.path), c.exists) << c.path;
    }
}

TEST_F(FilesTest, AnUncreatableDataDirectoryLogsOnceNotOnEveryCall) {
    std::ofstream(dir / "plain").flush();
    // A regular file can't contain a directory, so creation fails; one set and three gets must
    // still share a single log line.
    FileUtils::getInstance()->setWritablePath((dir / "plain" / "data").string());
    for (int i = 0; i < 3; ++i) FileUtils::getInstance()->getWritablePath();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("[files] ", 0), 0u) << logged[0];
}

}  // namespace
