// Writing a file whole or not at all: what is at the name is either replaced by the whole new
// file or left exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "engine/FileWrite.h"
#include "support/FileSizeLimit.h"
#include "support/NotFiles.h"

namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string, so a match with non-empty
// text also proves that the file is there.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FileWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tallowbrine-filewrite-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // The mode goes back to 0700 first because remove_all has to list and unlink entries in the
    // folder. The error-code overload keeps a failed clean-up from throwing out of the tear-down.
    void TearDown() override {
        ::chmod(dir_.c_str(), 0700);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // Searches subfolders too, so a temporary left beside a target in a nested folder is found as
    // well.
    void expectNoTemporary() const {
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }

    fs::path dir_;
};

using testsupport::Planted;
using testsupport::thingsThatAreNotFiles;

TEST_F(FileWriteTest, OnlyARegularFileALinkOrAFreeNameIsReplaced) {
    for (const Planted& p : thingsThatAreNotFiles()) {
        SCOPED_TRACE(p.what);
        const fs::path target = dir_ / "out.json";
        ASSERT_TRUE(p.make(target));
        const engine::FileWriteResult r = engine::writeFileWhole(target.string(), "{}");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "cannot write '" + target.string() + "': it is " + p.what + ", not a regular file");
        // symlink_status looks at the entry itself and does not follow links, so a planted thing
        // swapped for something else would show up as another type.
        EXPECT_EQ(fs::symlink_status(target).type(), p.type) << "left as it was";
        // Each planted thing takes the same name, so it has to go before the next one is made.
        fs::remove(target);
    }
    expectNoTemporary();

    const fs::path file = dir_ / "file.json";
    std::ofstream(file) << "old";
    EXPECT_TRUE(engine::writeFileWhole(file.string(), "new").ok);
    EXPECT_EQ(slurp(file), "new");
    EXPECT_TRUE(engine::writeFileWhole((dir_ / "fresh.json").string(), "fresh").ok);
    EXPECT_EQ(slurp(dir_ / "fresh.json"), "fresh");
}

TEST_F(FileWriteTest, AWriteThatFailsKeepsTheOldFileWhole) {
    // 65536 bytes, far above the limit of 1000 set below, so the write cannot finish under it.
    const std::string big(64 * 1024, 'n');
    struct Case {
        const char* what;
        fs::path target;
        // Set up the failure; answers false when it cannot be had here.
        std::function<bool()> arrange;
        std::function<void()> undo;
    };
    // Lives outside the table because one lambda creates the limit and another lifts it, both
    // through a reference.
    std::unique_ptr<testsupport::FileSizeLimit> limit;
    const fs::path locked = dir_ / "locked";
    const Case cases[] = {
        {"a file-size limit", dir_ / "limited.json",
         [&] {
             limit = std::make_unique<testsupport::FileSizeLimit>(1000);
             return limit->ok();
         },
         [&] { limit.reset(); }},
        // Root writes into any folder, so this case needs an ordinary user.
        {"a read-only folder", locked / "out.json", [&] { return ::geteuid() != 0 && ::chmod(locked.c_str(), 0500) == 0; },
         [&] { ::chmod(locked.c_str(), 0700); }},
    };
    fs::create_directory(locked);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old contents go in before the failure is arranged, since the read-only folder would
        // refuse this new file too.
        std::ofstream(c.target) << "precious";
        if (!c.arrange()) {
            // Undo also runs when arranging failed, because a limit object may exist by then even
            // though it reports not ok.
            c.undo();
            continue;
        }
        const engine::FileWriteResult r = engine::writeFileWhole(c.target.string(), big);
        // Lifted before the checks, so that only the write under test meets the failure.
        c.undo();
        EXPECT_FALSE(r.ok);
        // Only the start of the message is fixed; the reason after the colon depends on the
        // system.
        EXPECT_EQ(r.error.rfind("cannot write '" + c.target.string() + "': ", 0), 0u) << r.error;
        EXPECT_EQ(slurp(c.target), "precious");
    }
    expectNoTemporary();
}

TEST_F(FileWriteTest, ANewFileOnlyWriteNeverReplacesAnything) {
    const fs::path target = dir_ / "shot.png";
    std::ofstream(target) << "first";
    engine::FileWriteOptions options;
    options.replaceExisting = false;
    const engine::FileWriteResult r = engine::writeFileWhole(target.string(), "second", options);
    EXPECT_FALSE(r.ok);
    // nameTaken tells a refusal over an existing name apart from other failed writes.
    EXPECT_TRUE(r.nameTaken);
    EXPECT_EQ(slurp(target), "first");
    expectNoTemporary();
}

}  // namespace
