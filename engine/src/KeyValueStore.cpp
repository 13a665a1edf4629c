#include "engine/KeyValueStore.h"

#include "engine/FileUtils.h"
#include "engine/FileWrite.h"
#include "engine/Quoted.h"
#include "engine/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

// Typed reads: a value is stored with its type. An int read of a bool gives 0/1, a bool read of
// an int gives (value != 0); text never converts to or from numbers, so such reads give the default.
namespace engine {
namespace {

constexpr const char* kModule = "store";
constexpr const char* kMemoryPath = ":memory:";

enum StoredType : int { kInt = 0, kBool = 1, kText = 2 };

// Our one table, as SQLite keeps its statement; anything else in the file (a constraint, a
// trigger, a view, another table) could make writes fail or rewrite what we store.
constexpr const char* kTableSql = "CREATE TABLE kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)";
constexpr const char* kTableIndex = "sqlite_autoindex_kv_1";

std::unique_ptr<KeyValueStore> g_instance;
std::function<void()> g_commitListener;

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isSymlink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Errors that say the file itself is unusable; anything else (busy, permissions, disk full) is
// the environment's fault and the file is left where it is.
bool meansBadFile(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR ||
           primary == SQLITE_SCHEMA || primary == SQLITE_FORMAT;
}

struct OpenFailure {
    int code = SQLITE_OK;
    std::string message;
};

}  // namespace

struct KeyValueStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* selectOne = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* selectAll = nullptr;
    bool badKeyReported = false;
    bool writeErrorReported = false;
    // Every write since the last commit that succeeded (nullopt: deleted). A failed commit may
    // have rolled the whole transaction back (SQLite does on a full disk), so these are what
    // reads answer and what the next flush writes again.
    std::map<std::string, std::optional<KeyValueStore::Value>> uncommitted;
    // The open transaction lacks some of `uncommitted`: a write or a commit failed.
    bool needsReplay = false;
    // Keys whose stored value was unusable or out of range, told once each.
    std::set<std::string> reportedKeys;
    std::string lastError;

    ~Impl() { close(); }

    void close() {
        for (sqlite3_stmt** stmt : {&selectOne, &upsert, &remove, &selectAll}) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
        if (db) {
            // Whatever was not flushed is dropped on purpose.
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }

    OpenFailure fail(const char* step) {
        OpenFailure failure{db ? sqlite3_extended_errcode(db) : SQLITE_CANTOPEN,
                            std::string(step) + ": " + (db ? sqlite3_errmsg(db) : "out of memory")};
        close();
        return failure;
    }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool prepare(const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
    }

    // Opens, checks and prepares; the first open transaction is begun. Empty on success.
    std::optional<OpenFailure> open(const std::string& path) {
        if (path != kMemoryPath && !createPrivately(path)) return OpenFailure{SQLITE_CANTOPEN, std::string("create: ") + std::strerror(errno)};
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) return fail("open");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        if (const int code = integrityCheck(); code != SQLITE_OK) {
            close();
            return OpenFailure{code, std::string("integrity check: ") + sqlite3_errstr(code)};
        }
        if (std::string foreign = foreignSchema(); !foreign.empty()) {
            close();
            return OpenFailure{SQLITE_CORRUPT, "not our schema: " + foreign};
        }
        // Rollback journal with a full sync per commit: a flush either happened or did not.
        if (!exec("PRAGMA journal_mode=DELETE") || !exec("PRAGMA synchronous=FULL")) return fail("settings");
        if (!exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)"))
            return fail("schema");
        if (!prepare("SELECT type, value FROM kv WHERE key = ?1", &selectOne) ||
            !prepare("INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                     &upsert) ||
            !prepare("DELETE FROM kv WHERE key = ?1", &remove) ||
            !prepare("SELECT key, type, value FROM kv ORDER BY key", &selectAll))
            return fail("schema");
        if (!exec("BEGIN")) return fail("begin");
        return std::nullopt;
    }

    // A new store file is the player's alone; SQLite gives its journal the same mode.
    static bool createPrivately(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return ::close(fd) == 0;
        return errno == EEXIST;
    }

    // Empty when the file holds nothing or exactly our table; else what else it holds.
    std::string foreignSchema() {
        sqlite3_stmt* stmt = nullptr;
        if (!prepare("SELECT type, name, sql FROM sqlite_schema", &stmt)) return sqlite3_errmsg(db);
        std::string foreign;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            auto text = [&](int column) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
                return t ? std::string(t) : std::string();
            };
            const std::string type = text(0), name = text(1), sql = text(2);
            const bool ours = (type == "table" && name == "kv" && sql == kTableSql) ||
                              (type == "index" && name == kTableIndex && sqlite3_column_type(stmt, 2) == SQLITE_NULL);
            if (!ours) foreign += (foreign.empty() ? "" : ", ") + type + " '" + name + "'";
        }
        sqlite3_finalize(stmt);
        return foreign;
    }

    // SQLITE_OK, the error that stopped the check, or SQLITE_CORRUPT when it found damage.
    // The full check, not quick_check: an index that disagrees with its table passes the quick
    // one, and then reads miss keys and writes vanish without an error. The store is tiny.
    int integrityCheck() {
        sqlite3_stmt* stmt = nullptr;
        if (!prepare("PRAGMA integrity_check", &stmt)) return sqlite3_extended_errcode(db);
        int code = sqlite3_step(stmt);
        if (code == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            code = text && std::string(text) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
        } else {
            code = sqlite3_extended_errcode(db);
        }
        sqlite3_finalize(stmt);
        return code;
    }

    // False, always: what went wrong is kept for the caller, and logged the first time.
    bool reportWriteError(const char* what) {
        lastError = std::string(what) + " failed: " + sqlite3_errmsg(db);
        if (!writeErrorReported) logError(kModule, lastError);
        writeErrorReported = true;
        return false;
    }

    void reportKeyOnce(const std::string& key, const std::string& what) {
        if (reportedKeys.insert(key).second) logWarning(kModule, "'" + key + "' " + what);
    }

    bool checkKey(const std::string& key) {
        if (!key.empty()) return true;
        if (!badKeyReported) logError(kModule, "an empty key is ignored");
        badKeyReported = true;
        return false;
    }
};

namespace {

bool hasForeignHeader(const std::string& path) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
    if (!isRegularFile(path)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char header[sizeof kMagic] = {};
    const std::size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    // An empty file is what a crash during the very first write leaves: a store, not garbage.
    return got > 0 && (got < sizeof header || std::memcmp(header, kMagic, sizeof header) != 0);
}

// Moves the file and its journals aside under one time-stamped name; empty when it could not.
std::string moveAside(const std::string& path) {
    const std::string base = path + ".corrupt-" + timeStamp();
    std::string target = base;
    // Two failures within one second must not overwrite the first kept copy.
    for (int n = 2; pathExists(target) || pathExists(target + "-journal") || pathExists(target + "-wal"); ++n)
        target = base + "-" + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0) return {};
    // Kept with the same suffixes, so SQLite still finds a hot journal next to the moved file.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string from = path + suffix;
        if (pathExists(from)) std::rename(from.c_str(), (target + suffix).c_str());
    }
    return target;
}

}  // namespace

KeyValueStore::KeyValueStore(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
    // SQLite discards a journal it cannot use as soon as it opens the file, so a file that is
    // plainly no database is recognised first and moved aside with its journal intact.
    // A link is never written through; moving it aside keeps it, and what it points at, intact.
    auto failure = isSymlink(path)          ? std::optional<OpenFailure>({SQLITE_NOTADB, "a symbolic link"})
                   : hasForeignHeader(path) ? std::optional<OpenFailure>({SQLITE_NOTADB, "not a database file"})
                                            : impl_->open(path);
    if (!failure) return;

    std::string reason = failure->message;
    if (meansBadFile(failure->code) && (isRegularFile(path) || isSymlink(path))) {
        const std::string kept = moveAside(path);
        if (!kept.empty()) {
            failure = impl_->open(path);
            if (!failure) {
                logError(kModule, "'" + path + "' is unreadable (" + reason + "); kept as '" + kept +
                                      "', starting a fresh store");
                return;
            }
            reason = "kept the old file as '" + kept + "', but a fresh one failed too: " + failure->message;
        } else {
            reason += "; could not move it aside";
        }
    }
    if (const std::string tooLong = pathProblem(path); !tooLong.empty()) reason = tooLong;
    // Last resort: the game still runs, it just cannot remember anything.
    persistent_ = false;
    impl_->lastError = "the store lives in memory only";
    failure = impl_->open(kMemoryPath);
    logError(kModule, "cannot use '" + path + "' (" + reason + "); values live in memory only" +
                          (failure ? " and even that failed: " + failure->message : ""));
}

KeyValueStore::~KeyValueStore() = default;

namespace {

// Runs a prepared statement that was bound by the caller, then resets it for the next use.
struct StatementRun {
    sqlite3_stmt* stmt;
    explicit StatementRun(sqlite3_stmt* s) : stmt(s) {}
    ~StatementRun() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;
};

void bindKey(sqlite3_stmt* stmt, const std::string& key) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// A value as stored; nullopt for a row this program did not write (unknown type, a value of
// another kind than its type says, an int out of range).
std::optional<KeyValueStore::Value> columnValue(sqlite3_stmt* stmt, int typeColumn) {
    using Value = KeyValueStore::Value;
    const int valueColumn = typeColumn + 1;
    const int storage = sqlite3_column_type(stmt, valueColumn);
    const sqlite3_int64 type =
        sqlite3_column_type(stmt, typeColumn) == SQLITE_INTEGER ? sqlite3_column_int64(stmt, typeColumn) : -1;
    // Built in place: moving a variant into the optional draws a false uninitialised warning from GCC 12.
    if (storage == SQLITE_INTEGER && (type == kInt || type == kBool)) {
        const sqlite3_int64 number = sqlite3_column_int64(stmt, valueColumn);
        if (type == kBool) return std::optional<Value>(std::in_place, std::in_place_type<bool>, number != 0);
        if (number >= INT_MIN && number <= INT_MAX)
            return std::optional<Value>(std::in_place, std::in_place_type<int>, static_cast<int>(number));
    }
    if (type == kText && storage == SQLITE_TEXT)
        return std::optional<Value>(std::in_place, std::in_place_type<std::string>, columnText(stmt, valueColumn));
    return std::nullopt;
}

}  // namespace

std::optional<KeyValueStore::Value> KeyValueStore::readValue(const std::string& key) const {
    if (!impl_->db || !impl_->checkKey(key)) return std::nullopt;
    if (const auto pending = impl_->uncommitted.find(key); pending != impl_->uncommitted.end()) return pending->second;
    StatementRun run(impl_->selectOne);
    bindKey(run.stmt, key);
    if (sqlite3_step(run.stmt) != SQLITE_ROW) return std::nullopt;
    auto value = columnValue(run.stmt, 0);
    if (!value) impl_->reportKeyOnce(key, "holds a value this program did not write; reading its default");
    return value;
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    const auto value = readValue(key);
    if (!value) return defaultValue;
    if (std::holds_alternative<std::string>(*value)) {
        impl_->reportKeyOnce(key, "holds text, not a number; reading its default");
        return defaultValue;
    }
    if (const bool* b = std::get_if<bool>(&*value)) return *b ? 1 : 0;
    return std::get<int>(*value);
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue, int lo, int hi) const {
    const int value = getIntegerForKey(key, defaultValue);
    if (value >= lo && value <= hi) return value;
    const int clamped = value < lo ? lo : hi;
    impl_->reportKeyOnce(key, format("holds %d, outside %d..%d; reading %d", value, lo, hi, clamped));
    return clamped;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) const {
    const auto value = readValue(key);
    if (!value) return defaultValue;
    if (std::holds_alternative<std::string>(*value)) {
        impl_->reportKeyOnce(key, "holds text, not true or false; reading its default");
        return defaultValue;
    }
    if (const int* i = std::get_if<int>(&*value)) return *i != 0;
    return std::get<bool>(*value);
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    const auto value = readValue(key);
    if (!value) return defaultValue;
    const std::string* text = std::get_if<std::string>(&*value);
    if (!text) impl_->reportKeyOnce(key, "holds a number, not text; reading its default");
    return text ? *text : defaultValue;
}

bool KeyValueStore::writeValue(const std::string& key, const Value& value) {
    if (!impl_->db) return false;
    if (!impl_->checkKey(key)) {
        impl_->lastError = "an empty key";
        return false;
    }
    impl_->uncommitted[key] = value;
    // The next flush writes it with the others.
    if (impl_->needsReplay) return true;
    if (!upsertRow(key, value)) {
        impl_->needsReplay = true;
        return impl_->reportWriteError("write");
    }
    return true;
}

bool KeyValueStore::upsertRow(const std::string& key, const Value& value) {
    StatementRun run(impl_->upsert);
    bindKey(run.stmt, key);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(run.stmt, 2, kInt);
        sqlite3_bind_int(run.stmt, 3, *i);
    } else if (const bool* b = std::get_if<bool>(&value)) {
        sqlite3_bind_int(run.stmt, 2, kBool);
        sqlite3_bind_int(run.stmt, 3, *b ? 1 : 0);
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_int(run.stmt, 2, kText);
        sqlite3_bind_text(run.stmt, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    return sqlite3_step(run.stmt) == SQLITE_DONE;
}

bool KeyValueStore::deleteRow(const std::string& key) {
    StatementRun run(impl_->remove);
    bindKey(run.stmt, key);
    return sqlite3_step(run.stmt) == SQLITE_DONE;
}

bool KeyValueStore::setIntegerForKey(const std::string& key, int value) { return writeValue(key, value); }
bool KeyValueStore::setBoolForKey(const std::string& key, bool value) { return writeValue(key, value); }
bool KeyValueStore::setStringForKey(const std::string& key, const std::string& value) { return writeValue(key, value); }

void KeyValueStore::deleteValueForKey(const std::string& key) {
    if (!impl_->db || !impl_->checkKey(key)) return;
    impl_->uncommitted[key] = std::nullopt;
    if (impl_->needsReplay) return;
    if (!deleteRow(key)) {
        impl_->needsReplay = true;
        impl_->reportWriteError("delete");
    }
}

bool KeyValueStore::replayUncommitted() {
    if (sqlite3_get_autocommit(impl_->db) && !impl_->exec("BEGIN")) return false;
    for (const auto& [key, value] : impl_->uncommitted)
        if (!(value ? upsertRow(key, *value) : deleteRow(key))) return false;
    impl_->needsReplay = false;
    return true;
}

bool KeyValueStore::flush() {
    sqlite3* db = impl_->db;
    if (!db) return false;
    bool ok = true;
    if (impl_->needsReplay && !replayUncommitted()) {
        ok = impl_->reportWriteError("flush");
    } else if (!sqlite3_get_autocommit(db)) {
        if (impl_->exec("COMMIT")) {
            impl_->uncommitted.clear();
            // A later failure is worth its own line again.
            impl_->writeErrorReported = false;
            if (g_commitListener) g_commitListener();
        } else {
            ok = impl_->reportWriteError("flush");
            // Rolled back (a full disk): the next flush writes everything again. Still open
            // (busy): the transaction keeps the writes for the next COMMIT.
            if (sqlite3_get_autocommit(db)) impl_->needsReplay = true;
        }
    }
    if (sqlite3_get_autocommit(db) && !impl_->exec("BEGIN")) {
        impl_->needsReplay = impl_->needsReplay || !impl_->uncommitted.empty();
        impl_->reportWriteError("begin");
    }
    if (!ok) reportWriteFailure("the game was not saved: cannot commit " + quotedPath(path_) + ": " + impl_->lastError);
    return ok;
}

bool KeyValueStore::isPersistent() const { return impl_->db && persistent_; }

std::string KeyValueStore::pathProblem(const std::string& path) {
    std::string full = path;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        if (char* real = ::realpath(slash == 0 ? "/" : path.substr(0, slash).c_str(), nullptr)) {
            full = std::string(real) + path.substr(slash);
            std::free(real);
        }
    }
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const size_t longest = vfs ? size_t(vfs->mxPathname) : 512;
    const size_t needed = full.size() + std::strlen("-journal");
    if (needed <= longest) return {};
    return format("its path is %zu bytes with the journal's suffix, and SQLite opens at most %zu", needed, longest);
}

const std::string& KeyValueStore::lastWriteError() const { return impl_->lastError; }

std::map<std::string, KeyValueStore::Value> KeyValueStore::allValues() const {
    std::map<std::string, Value> values;
    if (!impl_->db) return values;
    StatementRun run(impl_->selectAll);
    while (sqlite3_step(run.stmt) == SQLITE_ROW) {
        if (auto value = columnValue(run.stmt, 1)) values.emplace(columnText(run.stmt, 0), std::move(*value));
    }
    for (const auto& [key, value] : impl_->uncommitted) {
        if (value) {
            values.insert_or_assign(key, *value);
        } else {
            values.erase(key);
        }
    }
    return values;
}

KeyValueStore* KeyValueStore::getInstance() {
    if (!g_instance) g_instance = std::make_unique<KeyValueStore>(FileUtils::getInstance()->getWritablePath() + "store.sqlite");
    return g_instance.get();
}

void KeyValueStore::destroyInstance() { g_instance.reset(); }

void KeyValueStore::setCommitListener(std::function<void()> listener) { g_commitListener = std::move(listener); }

}  // namespace engine
