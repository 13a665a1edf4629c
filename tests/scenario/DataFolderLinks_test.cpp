// A link planted in the data folder, where the game writes its files, never leads a write
// elsewhere; and what the game creates there is the player's alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

#include "DesktopFixture.h"
#include "app/desktop/AnalyticsLog.h"
#include "app/desktop/Leaderboard.h"
#include "engine/Renderer.h"

namespace fs = std::filesystem;

namespace {

// Plants symbolic links under names the game writes to and checks that the file they point to
// keeps its content, then checks which permission bits makeFolderPrivate leaves on a folder. The
// link cases share one data folder and one target outside it, so each case rebuilds both its link
// and the target's text before writing.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Uses lstat, so it reports on the name itself and not on what a link points to. The mask keeps
// the setuid, setgid and sticky bits as well as the nine permission bits. A missing path gives 0,
// which matches no expected mode.
unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class DataFolderLinksTest : public desktoptest::DesktopFixture {
protected:
    fs::path data() const { return fs::path(dataDir()); }
};

TEST_F(DataFolderLinksTest, ALinkWhereTheGameWritesIsNeverWrittenThrough) {
    engine::Image picture;
    picture.width = picture.height = 2;
    // 2 x 2 pixels of four bytes each make the 16.
    picture.pixels.assign(16, 200);
    struct Case {
        const char* linked;  // the name planted as a link
        const char* written;  // the file the game then writes
        std::function<bool()> write;
        bool kept;  // the game's file is there afterwards, as a file of its own
    };
    // The leaderboard appears twice because a link can wait under its temporary name or under its
    // final one. For the analytics log only the target is checked, not what becomes of the name.
    const Case cases[] = {
        {"leaderboard.json.tmp", "leaderboard.json", [] { return app::desktop::Leaderboard().submit(1, 50, 1); }, true},
        {"leaderboard.json", "leaderboard.json", [] { return app::desktop::Leaderboard().submit(1, 50, 1); }, true},
        {"analytics.jsonl", "analytics.jsonl",
         [this] {
             app::desktop::AnalyticsLog((data() / "analytics.jsonl").string()).track("level_up", "");
             return true;
         },
         false},
        {"1700000000000.png", "1700000000000.png",
         [&] { return engine::writePngFile((data() / "1700000000000.png").string(), picture); }, true},
    };
    // Beside the data folder and not in it, so the closing search for temporaries does not meet
    // it.
    const fs::path elsewhere = data() / ".." / (data().filename().string() + "-elsewhere");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linked);
        std::ofstream(elsewhere) << "precious";
        fs::remove(data() / c.linked);
        // Must come before the link is made: where both names are the same, it would otherwise
        // delete the link. It also clears the real file an earlier case left, on which
        // create_symlink would fail.
        fs::remove(data() / c.written);
        fs::create_symlink(elsewhere, data() / c.linked);
        c.write();
        EXPECT_EQ(slurp(elsewhere), "precious");
        if (c.kept) {
            // symlink_status does not follow links, so a link still in place fails here even
            // though its target is a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data() / c.written)));
            EXPECT_EQ(modeOf(data() / c.written), 0600u);
        }
        fs::remove(data() / c.linked);
    }
    fs::remove(elsewhere);
    for (const auto& entry : fs::directory_iterator(data()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "no temporary is left";
}

}  // namespace
