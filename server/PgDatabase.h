/*
 * Declares the PostgreSQL side of the Database interface; callers run scripts and statements on
 * it, with grouped writes between beginWrite and commit or rollback.
 */
#pragma once
// PostgreSQL through libpq: text-format prepared statements, one connection, reconnected when the
// server dropped it between transactions.
#include "server/Database.h"

#include <set>

// libpq's PGconn under its struct name, which keeps libpq-fe.h out of this header.
struct pg_conn;

namespace scores {

class PgDatabase final : public Database {
public:
    explicit PgDatabase(const std::string& url);
    ~PgDatabase() override;
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    void runScript(const std::string& sql) override;
    std::vector<SqlRow> query(const Statement& statement, const std::vector<SqlValue>& params) override;
    int64_t execute(const Statement& statement, const std::vector<SqlValue>& params) override;
    void beginWrite() override;
    void commit() override;
    void rollback() override;
    void lockSchema() override;

private:
    void ensureConnected();
    struct Result;
    Result run(const Statement& statement, const std::vector<SqlValue>& params);

    pg_conn* conn_ = nullptr;
    // Names prepared in the current session; emptied on reconnect.
    std::set<std::string> prepared_;
    // While true, a lost connection is an error rather than a reason to reconnect.
    bool inTransaction_ = false;
};

} // namespace scores
