/*
 * Holds one SQLite connection behind the Database interface, with its prepared statements kept for
 * reuse until it closes.
 */
#pragma once
// SQLite: one file, WAL (readers never wait for the writer), full sync on commit.
#include "server/Database.h"

#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace scores {

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase() override;
    // A copy would finalize the same statements and close the same handle twice.
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void runScript(const std::string& sql) override;
    std::vector<SqlRow> query(const Statement& statement, const std::vector<SqlValue>& params) override;
    int64_t execute(const Statement& statement, const std::vector<SqlValue>& params) override;
    void beginWrite() override;
    void commit() override;
    void rollback() override;
    // Takes no lock of its own: beginWrite already keeps other writers out of the file.
    void lockSchema() override {}

private:
    sqlite3_stmt* prepared(const Statement& statement);
    sqlite3_stmt* bound(const Statement& statement, const std::vector<SqlValue>& params);
    [[noreturn]] void fail(const std::string& what);

    sqlite3* db_ = nullptr;
    // Owned here, by statement name; finalized before db_ closes.
    std::map<std::string, sqlite3_stmt*> statements_;
};

} // namespace scores
