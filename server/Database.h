#pragma once
// One connection to a SQL database, SQLite or PostgreSQL. The store's queries are written once,
// with $1-style parameters, and run as prepared statements on either.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace scores {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A statement the connection prepares once, on first use, under its name.
struct Statement {
    const char* name;
    const char* sql;
};

using SqlValue = std::variant<std::monostate, int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

class Database {
public:
    virtual ~Database() = default;
    /// Runs statements without parameters (the migrations).
    virtual void runScript(const std::string& sql) = 0;
    virtual std::vector<SqlRow> query(const Statement& statement, const std::vector<SqlValue>& params) = 0;
    /// Runs a statement that returns no rows; the number of rows it changed.
    virtual int64_t execute(const Statement& statement, const std::vector<SqlValue>& params) = 0;
    /// A transaction that will write: SQLite takes its write lock at once, so two writers never
    /// deadlock upgrading their read locks.
    virtual void beginWrite() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    /// Holds other processes off the schema until the transaction ends (PostgreSQL; SQLite's
    /// write transaction already does).
    virtual void lockSchema() = 0;
};

} // namespace scores
