// Store files this program did not write as it writes them: other schemas, values of the wrong
// kind, links in place of the file. None may be written through, and none may turn into wrong reads.
#include "engine/KeyValueStore.h"
#include "engine/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::KeyValueStore;

namespace {

// Gives a test its own temporary directory and collects what the engine logs as "[module] message"
// lines. Tests clear the list once their setup is done, so the counts they check cover the step in
// question and nothing before it.
class StoreForeignFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "store-foreign-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given, so the pattern has to be a
        // mutable string and dir can be set only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine::setLogSink([this](engine::LogLevel, const std::string& module, const std::string& message) {
            lines.push_back("[" + module + "] " + message);
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it is removed before the fixture and its list of
        // lines go away.
        engine::setLogSink(nullptr);
        fs::remove_all(dir);
    }

    fs::path storeFile() const { return dir / "store.sqlite"; }

    // A store of ours holding coins 42, then `sql` run on it by another program.
    void ourStoreThen(const std::string& sql) const {
        {
            // The inner scope closes our store before the raw connection opens the file. Without
            // the flush, coins would not reach the disk.
            KeyValueStore store(storeFile().string());
            store.setIntegerForKey("coins", 42);
            store.flush();
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storeFile().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // The message belongs to SQLite and goes back through sqlite3_free. It stays null on
        // success, hence the check before it is printed.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Finds files whose name begins with the prefix. A journal set aside under that prefix would
    // count too, so a size of 1 also says that no journal was kept.
    std::vector<fs::path> keptCopies() const {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("store.sqlite.corrupt-", 0) == 0) kept.push_back(entry.path());
        return kept;
    }

    static std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
    std::vector<std::string> lines;
};

// Each would make writes fail or change what is written; the file is set aside whole.
TEST_F(StoreForeignFilesTest, AnythingBesideOurTableSetsTheFileAside) {
    // Two of these would bite quietly: the check constraint refuses the 500 written below, as it
    // is not under 10, and the trigger would turn an updated coins back into 0.
    const std::pair<const char*, const char*> cases[] = {
        {"a check constraint",
         "DROP TABLE kv; CREATE TABLE kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value CHECK (value < 10))"},
        {"a trigger", "CREATE TRIGGER zero AFTER UPDATE ON kv BEGIN UPDATE kv SET value = 0 WHERE key = 'coins'; END"},
        {"a view", "CREATE VIEW everything AS SELECT * FROM kv"},
        {"another table", "CREATE TABLE spare (x)"},
        {"an index of its own", "CREATE INDEX by_type ON kv (type)"},
    };
    for (const auto& [what, sql] : cases) {
        SCOPED_TRACE(what);
        // The cases share one directory, so the copy kept by the previous case has to go or the
        // count of one would fail.
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        ourStoreThen(sql);
        // Read before the store opens the file, so that the kept copy can be compared byte for
        // byte.
        const std::string original = readFile(storeFile());
        lines.clear();

        {
            KeyValueStore store(storeFile().string());
            EXPECT_TRUE(store.isPersistent());
            EXPECT_EQ(store.getIntegerForKey("coins", 1000), 1000) << "a fresh store";
            EXPECT_TRUE(store.setIntegerForKey("coins", 500));
            EXPECT_TRUE(store.flush());
        }
        // A second open reads the value from disk. It happens before the line count below, so it
        // also shows that the fresh file is accepted without another log line.
        EXPECT_EQ(KeyValueStore(storeFile().string()).getIntegerForKey("coins", 0), 500) << "written as written";
        const auto kept = keptCopies();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), original);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("not our schema"), std::string::npos) << lines[0];
    }
}

TEST_F(StoreForeignFilesTest, AValueOfTheWrongKindReadsAsTheDefaultWithOneLine) {
    // Type 0 goes with integers, 1 with bools and 2 with text, while 9 and 'zero' match none of
    // them. SQLite lets 'zero' into the INTEGER column because text that is no number is stored as
    // it is.
    ourStoreThen(
        "INSERT INTO kv VALUES ('int_text', 0, 'abc'), ('int_null', 0, NULL), ('int_blob', 0, x'01'),"
        " ('int_real', 0, 2.5), ('bool_text', 1, 'true'), ('text_int', 2, 5), ('text_blob', 2, x'6869'),"
        " ('odd_type', 9, 1), ('type_text', 'zero', 1)");
    KeyValueStore store(storeFile().string());
    lines.clear();
    // Three reads a key, two of them identical, so a line logged per read would push the count at
    // the end far above nine.
    for (const char* key : {"int_text", "int_null", "int_blob", "int_real", "text_int", "odd_type", "type_text"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(store.getIntegerForKey(key, 1000), 1000);
        EXPECT_EQ(store.getIntegerForKey(key, 1000), 1000);
        EXPECT_EQ(store.getStringForKey(key, "dflt"), "dflt");
    }
    // Asking with both defaults shows that the answer is the caller's default and not a fixed
    // value.
    EXPECT_TRUE(store.getBoolForKey("bool_text", true));
    EXPECT_FALSE(store.getBoolForKey("bool_text", false));
    EXPECT_EQ(store.getStringForKey("text_blob", "dflt"), "dflt");
    EXPECT_EQ(store.getIntegerForKey("coins", 0), 42) << "the good rows still read";
    // Seven keys from the loop plus bool_text and text_blob make nine; coins is a good row and
    // adds none.
    EXPECT_EQ(lines.size(), 9u) << "one line a key, however often it is read: " << ::testing::PrintToString(lines);
}

TEST_F(StoreForeignFilesTest, RangedReadsClampWithOneLineAKey) {
    KeyValueStore store(storeFile().string());
    store.setIntegerForKey("coins", -5);
    store.setIntegerForKey("level", 0);
    store.setIntegerForKey("score", INT_MIN);
    store.setIntegerForKey("fine", 7);
    lines.clear();
    struct Case {
        const char* key;
        int lo, hi, expected;
    };
    // The default is 3 throughout, so a clamp can be told from a fallback: coins holds -5 and
    // reads as 0, fine holds 7 and reads as 5 under a top of 5, and absent gives the 3 itself.
    const Case cases[] = {
        {"coins", 0, INT_MAX, 0}, {"level", 1, INT_MAX, 1}, {"score", 0, INT_MAX, 0},
        {"fine", 0, 5, 5},        {"fine", 0, INT_MAX, 7},  {"absent", 1, INT_MAX, 3},
    };
    // The second pass must clamp again but log nothing new: coins, level, score and fine leave one
    // line each, which makes four.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases) EXPECT_EQ(store.getIntegerForKey(c.key, 3, c.lo, c.hi), c.expected) << c.key;
    EXPECT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(store.getIntegerForKey("coins", 0), -5) << "the stored value itself is left alone";
}

// A link where the store or its journal belongs is never written through: what it points at
// keeps its bytes, and the store is a file of its own, private to the player.
TEST_F(StoreForeignFilesTest, LinksInPlaceOfTheStoreAreNotWrittenThrough) {
    const fs::path elsewhere = dir / "elsewhere";
    for (const char* linked : {"store.sqlite", "store.sqlite-journal"}) {
        SCOPED_TRACE(linked);
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the link and the store come into play.
        std::ofstream(elsewhere) << "not yours";
        fs::create_symlink(elsewhere, dir / linked);
        lines.clear();
        {
            KeyValueStore store(storeFile().string());
            EXPECT_TRUE(store.isPersistent());
            EXPECT_TRUE(store.setIntegerForKey("coins", 7));
            EXPECT_TRUE(store.flush());
        }
        EXPECT_EQ(readFile(elsewhere), "not yours");
        // is_symlink looks at the path itself and does not follow it, so this tells a real file
        // from a link that still leads elsewhere.
        EXPECT_FALSE(fs::is_symlink(storeFile()));
        EXPECT_EQ(KeyValueStore(storeFile().string()).getIntegerForKey("coins", 0), 7);
        struct stat st {};
        ASSERT_EQ(::stat(storeFile().c_str(), &st), 0);
        // The mask keeps the permission bits and drops the file type; 0600 is read and write for
        // the owner and nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

}  // namespace
