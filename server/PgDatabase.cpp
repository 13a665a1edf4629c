/*
 * Runs scripts and named prepared statements on one libpq connection, throwing StoreError when
 * they fail. runScript and run both pass through ensureConnected, which reopens a dropped
 * connection outside a transaction and refuses inside one. query and execute share run, which
 * prepares a statement the first time its name is seen. beginWrite, commit and rollback keep the
 * flag that ensureConnected reads.
 */
#include "server/PgDatabase.h"

#include <libpq-fe.h>

#include <memory>

namespace scores {

struct PgDatabase::Result {
    std::unique_ptr<PGresult, decltype(&PQclear)> r{nullptr, &PQclear};
};

PgDatabase::PgDatabase(const std::string& url) {
    conn_ = PQconnectdb(url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        // Copied before PQfinish frees the text. The destructor does not run when a constructor
        // throws, so the connection is closed here.
        const std::string message = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        // The URL may hold a password: the message names the server's answer, not the URL.
        throw StoreError("cannot connect to PostgreSQL: " + message);
    }
    runScript("SET client_min_messages = warning");
}

PgDatabase::~PgDatabase() { PQfinish(conn_); }

void PgDatabase::ensureConnected() {
    if (PQstatus(conn_) == CONNECTION_OK) return;
    // A new session would not have the statements already run in this transaction, so the caller
    // must start over.
    if (inTransaction_) throw StoreError("the connection to PostgreSQL was lost in a transaction");
    PQreset(conn_);
    // Prepared statements belong to the server session; a stale name here would make run skip
    // PQprepare and then fail.
    prepared_.clear();
    if (PQstatus(conn_) != CONNECTION_OK) throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
}

void PgDatabase::runScript(const std::string& sql) {
    ensureConnected();
    Result result;
    result.r.reset(PQexec(conn_, sql.c_str()));
    const auto status = PQresultStatus(result.r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
}

PgDatabase::Result PgDatabase::run(const Statement& statement, const std::vector<SqlValue>& params) {
    ensureConnected();
    if (!prepared_.count(statement.name)) {
        Result prep;
        prep.r.reset(PQprepare(conn_, statement.name, statement.sql, 0, nullptr));
        if (PQresultStatus(prep.r.get()) != PGRES_COMMAND_OK)
            throw StoreError(std::string("prepare ") + statement.name + ": " + PQerrorMessage(conn_));
        prepared_.insert(statement.name);
    }
    // Sized up front so that the c_str() pointers in values stay valid; a parameter that is
    // neither integer nor string stays nullptr, which libpq sends as NULL.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
        if (const auto* n = std::get_if<int64_t>(&params[i])) texts[i] = std::to_string(*n);
        else if (const auto* t = std::get_if<std::string>(&params[i])) texts[i] = *t;
        else continue;
        values[i] = texts[i].c_str();
    }
    Result result;
    result.r.reset(PQexecPrepared(conn_, statement.name, static_cast<int>(params.size()), values.data(), nullptr,
                                  nullptr, 0));
    const auto status = PQresultStatus(result.r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw StoreError(std::string("run ") + statement.name + ": " + PQerrorMessage(conn_));
    return result;
}

std::vector<SqlRow> PgDatabase::query(const Statement& statement, const std::vector<SqlValue>& params) {
    const Result result = run(statement, params);
    PGresult* r = result.r.get();
    std::vector<SqlRow> rows(static_cast<size_t>(PQntuples(r)));
    const int columns = PQnfields(r);
    for (int i = 0; i < PQntuples(r); ++i)
        for (int c = 0; c < columns; ++c) {
            // An empty optional marks NULL, which PQgetvalue alone would give as an empty string.
            if (PQgetisnull(r, i, c)) rows[i].emplace_back();
            else rows[i].emplace_back(PQgetvalue(r, i, c));
        }
    return rows;
}

int64_t PgDatabase::execute(const Statement& statement, const std::vector<SqlValue>& params) {
    const Result result = run(statement, params);
    const char* changed = PQcmdTuples(result.r.get());
    return changed && *changed ? std::stoll(changed) : 0;
}

void PgDatabase::beginWrite() {
    runScript("BEGIN");
    // Set after BEGIN succeeds, so BEGIN itself may still reconnect.
    inTransaction_ = true;
}

void PgDatabase::commit() {
    inTransaction_ = false;
    runScript("COMMIT");
}

// Ignores the outcome of ROLLBACK and does not throw, so it can run while another exception is
// being handled.
void PgDatabase::rollback() {
    inTransaction_ = false;
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        PQclear(PQexec(conn_, "ROLLBACK"));
}

// Held until the transaction ends, so it must be called inside one; a second process waits here
// until the first commits or rolls back.
void PgDatabase::lockSchema() { runScript("SELECT pg_advisory_xact_lock(7461726)"); }

} // namespace scores
