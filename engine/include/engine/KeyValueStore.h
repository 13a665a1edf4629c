#pragma once
// Persistent int/bool/text values backed by SQLite. Writes go into an open transaction that
// flush() commits, so a crash leaves the last flushed state, never a torn file. A store file that
// cannot be opened or is corrupt is moved aside (kept, renamed with a time stamp) and a fresh one
// is started, with one log line. A store that cannot be created at all (or is locked by another
// program) lives in memory for the run, again with one log line; nothing aborts.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class KeyValueStore {
public:
    using Value = std::variant<int, bool, std::string>;

    /// The store in the data directory ("store.sqlite"), opened on first use.
    static KeyValueStore* getInstance();
    /// Closes the shared store (committing nothing that was not flushed) so the next
    /// getInstance() opens the file again; tests use it to simulate a restart.
    static void destroyInstance();

    explicit KeyValueStore(const std::string& path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// Typed reads answer the default for an absent key. An int read of a bool gives 0/1 and a
    /// bool read of an int gives value != 0; text and numbers never convert (the default).
    /// A stored value this program did not write (a number where text belongs, NULL, a blob)
    /// reads as the default, with one log line for the key.
    int getIntegerForKey(const std::string& key, int defaultValue) const;
    /// As above, clamped to [lo, hi]; a value outside is logged once for the key.
    int getIntegerForKey(const std::string& key, int defaultValue, int lo, int hi) const;
    bool getBoolForKey(const std::string& key, bool defaultValue) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue) const;
    /// Writes are pending until flush(); false when even that failed (lastWriteError() says why).
    bool setIntegerForKey(const std::string& key, int value);
    bool setBoolForKey(const std::string& key, bool value);
    bool setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);
    /// Commits every write since the last flush; false when the commit failed (a full disk),
    /// told to the write-failure listener too (engine/FileWrite.h). Values that failed to
    /// commit are kept: reads answer them and the next flush that can succeed writes them.
    bool flush();
    /// False when the file could not be used and values live in memory for this run only.
    bool isPersistent() const;
    /// Why no store can live at `path` whatever the disk holds (SQLite opens only so long a path,
    /// its links resolved and its journal's suffix added); empty when one can.
    static std::string pathProblem(const std::string& path);
    const std::string& lastWriteError() const;
    /// Called after every commit of any store, with its file whole on disk (the page copies the
    /// data folder to IndexedDB then). Empty: nothing.
    static void setCommitListener(std::function<void()> listener);
    /// Every stored key with its typed value (what is written and not yet flushed included).
    std::map<std::string, Value> allValues() const;
    const std::string& getPath() const { return path_; }

private:
    std::optional<Value> readValue(const std::string& key) const;
    bool writeValue(const std::string& key, const Value& value);
    bool upsertRow(const std::string& key, const Value& value);
    bool deleteRow(const std::string& key);
    /// Writes every uncommitted value into the open transaction (begun if need be).
    bool replayUncommitted();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    bool persistent_ = true;
};

}  // namespace engine
