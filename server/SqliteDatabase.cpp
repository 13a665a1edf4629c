/*
 * Runs named statements and plain scripts on one SQLite connection. query and execute both go
 * through bound, which takes the cached statement for the name and fills in its parameters; they
 * then step it, and Reset readies it for the next call. SQLite errors surface as StoreError,
 * except in rollback, which ignores them. The connection and the statement cache have no lock
 * here, so only one thread at a time may use an object.
 */
#include "server/SqliteDatabase.h"

#include <sqlite3.h>

namespace scores {
namespace {

// Placeholders are written $1 for both databases; SQLite spells a numbered one ?1.
std::string sqliteSpelling(const char* sql) {
    // Each dollar sign is replaced, even inside a quoted literal, so statements may use it for
    // placeholders only: "id = $1" becomes "id = ?1".
    std::string out(sql);
    for (char& c : out)
        if (c == '$') c = '?';
    return out;
}

// Also runs when stepping throws. A statement left mid-row would keep its read transaction open
// and refuse new bindings.
struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

} // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails, and it must be closed. The
        // message is copied first because closing frees it.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 10'000);
    runScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
}

SqliteDatabase::~SqliteDatabase() {
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    for (auto& [name, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

void SqliteDatabase::fail(const std::string& what) { throw StoreError(what + ": " + sqlite3_errmsg(db_)); }

void SqliteDatabase::runScript(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("sqlite: " + message);
    }
}

sqlite3_stmt* SqliteDatabase::prepared(const Statement& statement) {
    // The name alone is the key: a second statement under the same name would run the first one's
    // SQL.
    auto it = statements_.find(statement.name);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sqliteSpelling(statement.sql).c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK)
        fail(std::string("prepare ") + statement.name);
    statements_.emplace(statement.name, s);
    return s;
}

sqlite3_stmt* SqliteDatabase::bound(const Statement& statement, const std::vector<SqlValue>& params) {
    sqlite3_stmt* s = prepared(statement);
    for (size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        // SQLITE_TRANSIENT makes SQLite copy the text, so params need not outlive the call.
        if (const auto* n = std::get_if<int64_t>(&params[i])) rc = sqlite3_bind_int64(s, index, *n);
        else if (const auto* t = std::get_if<std::string>(&params[i]))
            rc = sqlite3_bind_text(s, index, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
        else rc = sqlite3_bind_null(s, index);
        if (rc != SQLITE_OK) fail(std::string("bind ") + statement.name);
    }
    return s;
}

std::vector<SqlRow> SqliteDatabase::query(const Statement& statement, const std::vector<SqlValue>& params) {
    sqlite3_stmt* s = bound(statement, params);
    const Reset reset{s};
    std::vector<SqlRow> rows;
    for (;;) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(std::string("run ") + statement.name);
        SqlRow row;
        const int columns = sqlite3_column_count(s);
        for (int c = 0; c < columns; ++c) {
            // Numbers come back as text too: 42 is returned as "42".
            if (sqlite3_column_type(s, c) == SQLITE_NULL) row.emplace_back();
            else row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

int64_t SqliteDatabase::execute(const Statement& statement, const std::vector<SqlValue>& params) {
    sqlite3_stmt* s = bound(statement, params);
    const Reset reset{s};
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) fail(std::string("run ") + statement.name);
    // Counts the latest completed INSERT, UPDATE or DELETE, so the result has no meaning after
    // other statements.
    return sqlite3_changes64(db_);
}

// Takes the write lock up front, so waiting for another writer happens here and not at the first
// write.
void SqliteDatabase::beginWrite() { runScript("BEGIN IMMEDIATE"); }
void SqliteDatabase::commit() { runScript("COMMIT"); }
void SqliteDatabase::rollback() {
    // SQLite ends the transaction itself after some errors; autocommit is then on again and
    // ROLLBACK would fail.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace scores
