/*
 * Exercises the key-value store against real files: defaults, typed values, flushes, failed
 * commits, a killed process, and files that are corrupt, foreign or locked. The fixture points the
 * writable path at a fresh temporary folder, so the shared store instance opens there, and it
 * collects log lines so that tests can count them. Writes stay pending until a flush commits them,
 * and tests tell the two apart by destroying the store and opening it again. Some tests build
 * their own store on a path instead, to control exactly when its connection opens and closes.
 */
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/FileWrite.h"
#include "engine/Log.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::KeyValueStore;

namespace {

struct LoggedLine {
    std::string module, message;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "store-test-XXXXXX").string();
        // mkdtemp writes the generated name back into its argument, hence the mutable string and
        // data().
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine::FileUtils::reset();
        // Has to be set before a test first asks for the shared store, because the store's file is
        // placed under this path.
        engine::FileUtils::getInstance()->setWritablePath(dir.string());
        // The sink captures the fixture, so it must be removed before the fixture dies. The log
        // level is dropped; the tests judge only module, message and count.
        engine::setLogSink([this](engine::LogLevel, const std::string& module, const std::string& message) {
            lines.push_back({module, message});
        });
    }
    // The order matters: the store closes while its folder and the log sink still exist, then the
    // sink lets go of this fixture, and the folder is deleted last.
    void TearDown() override {
        KeyValueStore::destroyInstance();
        engine::setLogSink(nullptr);
        engine::FileUtils::reset();
        fs::remove_all(dir);
    }

    fs::path storeFile() const { return dir / "store.sqlite"; }
    // Nothing is flushed here, so pending writes are dropped and the new instance knows only what
    // reached the disk. Pointers from an earlier getInstance are dead afterwards and must be
    // replaced with the returned one.
    KeyValueStore* reopen() {
        KeyValueStore::destroyInstance();
        return KeyValueStore::getInstance();
    }
    // Lists the files that were moved aside. Their journals share the prefix and are left out, so
    // the count equals the number of stores set aside. Directory order is unspecified, hence the
    // sort.
    std::vector<fs::path> keptCopies() const {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("store.sqlite.corrupt-", 0) == 0 && name.find("-journal") == std::string::npos)
                kept.push_back(entry.path());
        }
        std::sort(kept.begin(), kept.end());
        return kept;
    }
    static std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeFile(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path dir;
    std::vector<LoggedLine> lines;
};

TEST_F(StoreTest, AbsentKeysReadTheirDefaults) {
    KeyValueStore* store = KeyValueStore::getInstance();
    EXPECT_EQ(store->getPath(), storeFile().string());
    EXPECT_EQ(store->getIntegerForKey("coins", 1000), 1000);
    // A second default for the same key shows that the first read did not store its 1000.
    EXPECT_EQ(store->getIntegerForKey("coins", -7), -7);
    EXPECT_TRUE(store->getBoolForKey("sound_enabled", true));
    EXPECT_FALSE(store->getBoolForKey("sound_enabled", false));
    EXPECT_EQ(store->getStringForKey("endless_progress", "fresh"), "fresh");
    EXPECT_TRUE(store->allValues().empty());
    // Creating a store where there was none is normal and logs nothing.
    EXPECT_TRUE(lines.empty());
}

TEST_F(StoreTest, FlushedValuesSurviveAReopen) {
    // The explicit length 3 keeps the zero byte and the b; building from the bare literal would
    // stop after the a.
    const std::string withNul("a\0b", 3);
    const std::string json = R"({"cells":[{"k":1}],"options":[]})";
    KeyValueStore* store = KeyValueStore::getInstance();
    store->setIntegerForKey("max", INT_MAX);
    store->setIntegerForKey("min", INT_MIN);
    store->setBoolForKey("yes", true);
    store->setBoolForKey("no", false);
    store->setStringForKey("json", json);
    store->setStringForKey("nul", withNul);
    store->setStringForKey("empty", "");
    store->setStringForKey("unicode", "żółw ✓");
    store->setIntegerForKey("overwritten", 1);
    // The key changes type here: after the reopen it reads as text, and an integer read falls back
    // to its default of -1.
    store->setStringForKey("overwritten", "now text");
    store->flush();

    store = reopen();
    EXPECT_EQ(store->getIntegerForKey("max", 0), INT_MAX);
    EXPECT_EQ(store->getIntegerForKey("min", 0), INT_MIN);
    EXPECT_TRUE(store->getBoolForKey("yes", false));
    EXPECT_FALSE(store->getBoolForKey("no", true));
    EXPECT_EQ(store->getStringForKey("json", ""), json);
    EXPECT_EQ(store->getStringForKey("nul", ""), withNul);
    // A stored empty string counts as a value, so the default must not replace it.
    EXPECT_EQ(store->getStringForKey("empty", "default"), "");
    EXPECT_EQ(store->getStringForKey("unicode", ""), "żółw ✓");
    EXPECT_EQ(store->getStringForKey("overwritten", ""), "now text");
    EXPECT_EQ(store->getIntegerForKey("overwritten", -1), -1);
}

// The page copies the data folder away when told a commit happened; the copy must be whole.
TEST_F(StoreTest, TheCommitListenerSeesEachFlushWholeOnDisk) {
    std::vector<int> copiedCoins;
    KeyValueStore* store = KeyValueStore::getInstance();
    KeyValueStore::setCommitListener([&] {
        const fs::path copy = dir / "copy.sqlite";
        fs::copy_file(storeFile(), copy, fs::copy_options::overwrite_existing);
        // Opens only the copied main file, with no journal beside it, so the value is found only
        // if the commit was complete in that file when the listener ran.
        KeyValueStore snapshot(copy.string());
        copiedCoins.push_back(snapshot.getIntegerForKey("coins", -1));
    });
    store->setIntegerForKey("coins", 10);
    EXPECT_TRUE(copiedCoins.empty()) << "a write alone commits nothing";
    store->flush();
    store->setIntegerForKey("coins", 20);
    store->flush();
    store->setIntegerForKey("coins", 30);  // never flushed
    // With the listener gone, the flush below is not reported, so 30 never joins the 10 and 20.
    KeyValueStore::setCommitListener(nullptr);
    store->flush();
    EXPECT_EQ(copiedCoins, (std::vector<int>{10, 20}));
}

TEST_F(StoreTest, UnflushedWritesAreLostButEarlierFlushesSurvive) {
    KeyValueStore* store = KeyValueStore::getInstance();
    store->setIntegerForKey("coins", 700);
    store->setBoolForKey("tutorial_completed", true);
    store->flush();
    store->setIntegerForKey("coins", 400);
    store->setIntegerForKey("level", 3);
    // A pending delete is dropped like any other pending write: the key reads as absent now and is
    // back as true after the reopen.
    store->deleteValueForKey("tutorial_completed");
    // The same connection sees its own pending writes.
    EXPECT_EQ(store->getIntegerForKey("coins", 0), 400);
    EXPECT_EQ(store->getIntegerForKey("level", 0), 3);
    EXPECT_FALSE(store->getBoolForKey("tutorial_completed", false));

    store = reopen();
    EXPECT_EQ(store->getIntegerForKey("coins", 0), 700);
    EXPECT_EQ(store->getIntegerForKey("level", -1), -1);
    EXPECT_TRUE(store->getBoolForKey("tutorial_completed", false));
}

// A full disk or a file-size limit may fail the writes themselves or only their commit, and
// SQLite may then roll the whole transaction back; either way nothing written is forgotten.
TEST_F(StoreTest, ValuesThatFailedToCommitAreKeptUntilACommitSucceeds) {
    // In the first round the limit is 0 before the writes begin; in the second it is unlimited
    // until just before the flush, so the writes get through and only the commit meets it.
    for (const bool failTheWritesToo : {true, false}) {
        SCOPED_TRACE(failTheWritesToo ? "the writes and the commit fail" : "only the commit fails");
        KeyValueStore* store = reopen();
        // Puts a known state on disk: coins to be changed, gone to be deleted and endless_progress
        // to be added, so one failed commit covers all three kinds of change.
        store->setIntegerForKey("coins", 40);
        store->setStringForKey("gone", "x");
        store->deleteValueForKey("endless_progress");
        ASSERT_TRUE(store->flush());
        std::vector<std::string> told;
        engine::setWriteFailureListener([&](const std::string& what) { told.push_back(what); });
        {
            // The limit ends with this block, and that is what lets the later flush succeed.
            testsupport::FileSizeLimit limit(failTheWritesToo ? 0 : RLIM_INFINITY);
            store->setIntegerForKey("coins", 41);
            store->setStringForKey("endless_progress", "{\"cells\":[]}");
            store->deleteValueForKey("gone");
            limit.set(0);
            EXPECT_FALSE(store->flush());
            EXPECT_FALSE(store->flush()) << "a second try fails as long as the disk is full";
            // The game goes on with what it wrote.
            EXPECT_EQ(store->getIntegerForKey("coins", 0), 41);
            EXPECT_EQ(store->getStringForKey("endless_progress", ""), "{\"cells\":[]}");
            EXPECT_EQ(store->getStringForKey("gone", "absent"), "absent");
            const auto all = store->allValues();
            EXPECT_EQ(all.count("gone"), 0u);
            // Compared as a typed value: the pending 41 must come back as an integer, and not as
            // the 40 still on disk.
            EXPECT_EQ(all.at("coins"), KeyValueStore::Value(41));
        }
        engine::setWriteFailureListener(nullptr);
        // One message for each of the two failed flushes; the writes add none of their own, even
        // in the round that limits them too.
        ASSERT_EQ(told.size(), 2u);
        EXPECT_NE(told[0].find("store.sqlite"), std::string::npos) << told[0];

        // A new write after the trouble must commit together with the kept ones: the reopen below
        // expects 41, the progress text, the deletion and this flag.
        store->setBoolForKey("later", true);
        EXPECT_TRUE(store->flush()) << store->lastWriteError();
        store = reopen();
        EXPECT_EQ(store->getIntegerForKey("coins", 0), 41);
        EXPECT_EQ(store->getStringForKey("endless_progress", ""), "{\"cells\":[]}");
        EXPECT_EQ(store->getStringForKey("gone", "absent"), "absent");
        EXPECT_TRUE(store->getBoolForKey("later", false));
        store->setIntegerForKey("coins", 0);
        // Without this, the second round could find the flag left by the first and pass without
        // having stored it.
        store->deleteValueForKey("later");
        store->flush();
    }
}

// The first store is closed before the fork, because an SQLite connection must not be carried into
// a child process. Parent and child each open their own.
TEST_F(StoreTest, AProcessKilledBeforeItsFlushLeavesTheLastFlushedState) {
    {
        KeyValueStore store(storeFile().string());
        store.setIntegerForKey("coins", 700);
        store.flush();
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child commits coins 1 and unsaved 1, then leaves coins 2 and pending 2 uncommitted. The
    // parent must therefore read 1, 1 and the default -1.
    if (child == 0) {
        KeyValueStore store(storeFile().string());
        store.setIntegerForKey("coins", 1);
        store.setIntegerForKey("unsaved", 1);
        store.flush();
        store.setIntegerForKey("coins", 2);
        store.setIntegerForKey("pending", 2);
        ::_exit(0);  // no destructor, no rollback: as if the power went out
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // True only for a child that ended by exiting, so a crash in the store code is not taken for
    // the intended abrupt end.
    ASSERT_TRUE(WIFEXITED(status));

    KeyValueStore store(storeFile().string());
    EXPECT_EQ(store.getIntegerForKey("coins", 0), 1);
    EXPECT_EQ(store.getIntegerForKey("unsaved", 0), 1);
    EXPECT_EQ(store.getIntegerForKey("pending", -1), -1);
    // Opening after an abrupt end is ordinary recovery, so nothing may be logged or set aside.
    EXPECT_TRUE(lines.empty());
}

TEST_F(StoreTest, ReadsOfAnotherTypeFollowTheDocumentedConversions) {
    KeyValueStore* store = KeyValueStore::getInstance();
    store->setIntegerForKey("int7", 7);
    store->setIntegerForKey("int0", 0);
    store->setBoolForKey("true", true);
    store->setBoolForKey("false", false);
    store->setStringForKey("text12", "12");
    store->setStringForKey("textTrue", "true");

    // Each row gives the expected result of reading one stored value as every type. Integers and
    // booleans convert into each other, so a stored true reads as 1. Text is never parsed: "12"
    // read as an integer gives the default -5.
    struct Case {
        const char* key;
        int asInt;     // read with default -5
        int asBool;    // read with default true (1) and false (0): -1 means "the default"
        bool textIsDefault;
    };
    const Case cases[] = {
        {"int7", 7, 1, true},     {"int0", 0, 0, true},        {"true", 1, 1, true},
        {"false", 0, 0, true},    {"text12", -5, -1, false},   {"textTrue", -5, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->getIntegerForKey(c.key, -5), c.asInt);
        // Reading with both defaults separates a real value from a fallback: for int0 both reads
        // give false, while for text12 they give true and then false.
        EXPECT_EQ(store->getBoolForKey(c.key, true), c.asBool == -1 ? true : c.asBool == 1);
        EXPECT_EQ(store->getBoolForKey(c.key, false), c.asBool == -1 ? false : c.asBool == 1);
        // The text itself is not compared, only whether the read fell back to its default.
        EXPECT_EQ(store->getStringForKey(c.key, "dflt") == "dflt", c.textIsDefault);
    }
}

TEST_F(StoreTest, AllValuesKeepsEachValuesType) {
    KeyValueStore* store = KeyValueStore::getInstance();
    store->setIntegerForKey("coins", 1000);
    store->setBoolForKey("sound_enabled", false);
    store->setStringForKey("endless_progress", "{}");
    store->setStringForKey("digits", "42");
    store->setIntegerForKey("gone", 1);
    store->deleteValueForKey("gone");
    store->flush();
    // Left unflushed on purpose: the listing has to include pending writes beside committed ones.
    store->setIntegerForKey("pending", 5);

    // The variant comparison checks types as well as contents, so the text "42" does not equal the
    // integer 42, nor false the integer 0.
    const std::map<std::string, KeyValueStore::Value> expected = {
        {"coins", 1000}, {"sound_enabled", false}, {"endless_progress", std::string("{}")},
        {"digits", std::string("42")}, {"pending", 5}};
    EXPECT_EQ(store->allValues(), expected);
}

TEST_F(StoreTest, EmptyKeysAreIgnoredWithOneLogLine) {
    KeyValueStore* store = KeyValueStore::getInstance();
    store->setIntegerForKey("", 1);
    store->setBoolForKey("", true);
    store->setStringForKey("", "x");
    store->deleteValueForKey("");
    EXPECT_EQ(store->getIntegerForKey("", 9), 9);
    EXPECT_TRUE(store->allValues().empty());
    // The calls with an empty key above share a single line, so a repeated mistake does not flood
    // the log.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].module, "store");
}

// Each entry is a file that is not a store of ours: it must be moved aside, bytes intact.
TEST_F(StoreTest, AnUnusableStoreFileIsKeptAsideAndAFreshOneStarts) {
    auto garbageBytes = [this] {
        static const char kBytes[] = "this is no database\0\xff\x01";
        // The size minus one drops the terminator but keeps the zero byte inside the text.
        writeFile(storeFile(), std::string(kBytes, sizeof kBytes - 1));
    };
    auto foreignDatabase = [this] {
        sqlite3* db = nullptr;
        sqlite3_open(storeFile().c_str(), &db);
        // A sound SQLite file whose table has the expected name but other columns, so neither the
        // file header nor the table name is enough to recognise a store.
        sqlite3_exec(db, "CREATE TABLE kv (name TEXT, data BLOB); INSERT INTO kv VALUES ('a', x'00')", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    };
    auto damagedDatabase = [this] {
        {
            KeyValueStore store(storeFile().string());
            // At least 20,000 bytes of values, so the file reaches well past the offset where the
            // damage below begins. The inner block closes the store before its file is read.
            for (int i = 0; i < 200; ++i) store.setStringForKey("k" + std::to_string(i), std::string(100, 'x'));
            store.flush();
        }
        std::string bytes = readFile(storeFile());
        // The first 4096 bytes stay intact, so the file still opens as SQLite and the damage shows
        // only further in. From there every seventh byte is overwritten: 4096, 4103, 4110 and so
        // on.
        for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
        writeFile(storeFile(), bytes);
    };
    // The table's pages swapped with another table's: every page is sound, but the key index
    // points at rows that are not there.
    auto indexAstrayDatabase = [this] {
        sqlite3* db = nullptr;
        sqlite3_open(storeFile().c_str(), &db);
        // After the swap the index of kv still sends coins to row 2, but the page now used as its
        // table holds a single row: row 1, with coins and 7. A lookup through the index misses,
        // while a scan of the table would find 7.
        sqlite3_exec(db,
                     "CREATE TABLE kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
                     "INSERT INTO kv VALUES ('gems', 0, 1), ('coins', 0, 2);"
                     "CREATE TABLE spare (key TEXT, type INTEGER NOT NULL, value);"
                     "INSERT INTO spare VALUES ('coins', 0, 7);"
                     // A fresh file puts kv on page 2, its index on 3, spare on 4.
                     "PRAGMA writable_schema = ON;"
                     "UPDATE sqlite_master SET rootpage = 4 WHERE name = 'kv';"
                     "UPDATE sqlite_master SET rootpage = 2 WHERE name = 'spare';",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"garbage bytes", garbageBytes},
        {"a sqlite file with a foreign table", foreignDatabase},
        {"damaged pages", damagedDatabase},
        {"an index astray from its table", indexAstrayDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder so that copies set aside by the previous case are not counted in this
        // one.
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        c.make();
        // Read before the store opens the file, as the reference for the byte-for-byte check of
        // the kept copy.
        const std::string original = readFile(storeFile());
        lines.clear();

        KeyValueStore* store = reopen();
        // The default must come back, not the 2 or 7 planted in the last case: nothing is salvaged
        // from a file that is set aside.
        EXPECT_EQ(store->getIntegerForKey("coins", 1000), 1000);
        store->setIntegerForKey("coins", 5);
        store->flush();
        // A store that had fallen back to memory would lose the 5 here and read 0.
        EXPECT_EQ(reopen()->getIntegerForKey("coins", 0), 5) << "the fresh store is a real file";

        const auto kept = keptCopies();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), original);
        // One line for the whole case, naming the kept file; opening the fresh store again adds
        // none.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].module, "store");
        EXPECT_NE(lines[0].message.find(kept[0].filename().string()), std::string::npos) << lines[0].message;
    }
}

TEST_F(StoreTest, AMovedStoreTakesItsJournalAlong) {
    writeFile(storeFile(), "garbage garbage garbage garbage");
    // SQLite ties a journal to its database by name, so one left behind could be taken for the
    // fresh store's own and rolled back into it.
    writeFile(dir / "store.sqlite-journal", "journal bytes");
    KeyValueStore::getInstance();
    const auto kept = keptCopies();
    ASSERT_EQ(kept.size(), 1u);
    // The journal keeps its suffix after the new name, so the pair still belongs together.
    EXPECT_EQ(readFile(kept[0].string() + "-journal"), "journal bytes");
    EXPECT_FALSE(fs::exists(dir / "store.sqlite-journal"));
}

TEST_F(StoreTest, RepeatedCorruptionNeverOverwritesAnEarlierKeptCopy) {
    // Usually within one second, where the time-stamped names would collide.
    const std::string contents[] = {"first garbage file....", "second garbage file...", "third garbage file...."};
    for (const std::string& bytes : contents) {
        // The store opened in the previous pass is closed before its file is overwritten;
        // getInstance then opens the garbage and moves it aside.
        KeyValueStore::destroyInstance();
        writeFile(storeFile(), bytes);
        KeyValueStore::getInstance();
    }
    std::vector<std::string> keptBytes;
    for (const auto& path : keptCopies()) keptBytes.push_back(readFile(path));
    // Both lists are sorted by content, since the order of the kept names need not follow the
    // order of the writes.
    std::sort(keptBytes.begin(), keptBytes.end());
    std::vector<std::string> expected(std::begin(contents), std::end(contents));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keptBytes, expected);
}

TEST_F(StoreTest, AStoreThatCannotBeCreatedWorksInMemory) {
    writeFile(dir / "plainfile", "x");
    // A regular file stands where the path needs a folder, so creation fails for every user, root
    // included.
    const std::string path = (dir / "plainfile" / "sub" / "store.sqlite").string();
    KeyValueStore store(path);
    store.setIntegerForKey("coins", 300);
    // A flush without a file behind it must neither drop the values nor log again: 300 is still
    // read back and the line count stays at one.
    store.flush();
    EXPECT_EQ(store.getIntegerForKey("coins", 0), 300);
    store.setBoolForKey("pending", true);
    EXPECT_TRUE(store.getBoolForKey("pending", false));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].module, "store");
    EXPECT_NE(lines[0].message.find("memory"), std::string::npos) << lines[0].message;
    EXPECT_TRUE(keptCopies().empty());
}

TEST_F(StoreTest, AStoreLockedByAnotherProgramIsNotMistakenForCorrupt) {
    {
        KeyValueStore store(storeFile().string());
        store.setIntegerForKey("coins", 42);
        store.flush();
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().c_str(), &other), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading as well as writing, so the
    // store cannot even look at the file's contents.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        KeyValueStore store(storeFile().string());
        // The 0 is the caller's default: the 42 on disk is out of reach, and the store starts
        // empty instead of waiting for good or failing.
        EXPECT_EQ(store.getIntegerForKey("coins", 0), 0) << "a memory store while the file is locked";
        EXPECT_EQ(lines.size(), 1u);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(keptCopies().empty());
    // Once the lock is gone the same file opens with its 42, which shows that it was neither moved
    // nor overwritten meanwhile.
    KeyValueStore store(storeFile().string());
    EXPECT_EQ(store.getIntegerForKey("coins", 0), 42);
}

}  // namespace
