#pragma once
// The store, written once over SQL connections: a pool of SQLite or PostgreSQL connections that
// the service's threads lease one at a time.
#include "server/Database.h"
#include "server/Store.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace scores {

class SqlStore final : public Store {
public:
    using Connect = std::function<std::unique_ptr<Database>()>;
    /// Opens `connections` connections and brings the schema up to date.
    SqlStore(std::string kind, const Connect& connect, int connections);

    std::string kind() const override { return kind_; }
    void createPlayer(const std::string& id, const std::string& secretHash, const std::string& name,
                      int64_t nowMs) override;
    std::optional<std::string> playerForSecret(const std::string& secretHash) override;
    std::optional<std::string> playerName(const std::string& id) override;
    void setPlayerName(const std::string& id, const std::string& name) override;
    bool createGame(const GameRow& game) override;
    std::optional<GameRow> game(const std::string& id) override;
    std::optional<GameRow> dailyGame(const std::string& playerId, int64_t day) override;
    uint32_t dailySeed(int64_t day, uint32_t candidate) override;
    bool storeScore(const ScoreWrite& write) override;
    std::vector<BoardEntry> top(const BoardKey& board, int limit) override;
    std::optional<BoardEntry> entryOf(const BoardKey& board, const std::string& playerId) override;
    std::vector<BoardEntry> around(const BoardKey& board, const BoardEntry& entry, int count) override;
    int64_t rankOf(const BoardKey& board, int score) override;
    int64_t entries(const BoardKey& board) override;

    /// The schema version the store is at.
    int schemaVersion();

private:
    class Lease;
    void migrate(Database& db);
    std::vector<BoardEntry> ranked(Database& db, const BoardKey& board, std::vector<SqlRow> rows);

    std::string kind_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Database>> idle_;
};

/// A store for `--db`: a postgresql:// or postgres:// URL, else a SQLite file path.
std::unique_ptr<SqlStore> openStore(const std::string& db, int connections);

} // namespace scores
