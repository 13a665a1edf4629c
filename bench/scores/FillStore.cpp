#include "FillStore.h"

#include "server/Database.h"
#include "server/PgDatabase.h"
#include "server/SqlStore.h"
#include "server/SqliteDatabase.h"

#include <cstdio>
#include <memory>

namespace scores::bench {
namespace {

// Set-based SQL both databases read alike, but for the player's 16 hex digits.
std::string fillSql(bool postgres, long games, long players, int64_t nowMs) {
    const std::string hex = postgres ? "lpad(to_hex(p), 16, '0')" : "printf('%016x', p)";
    const std::string n = std::to_string(games);
    const std::string np = std::to_string(players);
    const std::string now = std::to_string(nowMs);
    // Games are spread over the last 28 days and the three modes; scores over 0..9999 with a long
    // tail, as a hash of the game's number.
    return "WITH RECURSIVE q(p) AS (SELECT 1 UNION ALL SELECT p + 1 FROM q WHERE p < " + np + ") "
           "INSERT INTO players (id, secret_hash, name, created_ms) "
           "SELECT " + hex + ", 'bench' || p, 'Player ' || p, " + now + " FROM q;\n"
           "WITH RECURSIVE q(i) AS (SELECT CAST(1 AS BIGINT) UNION ALL SELECT i + 1 FROM q WHERE i < " + n + "), "
           "g(i, p, h) AS (SELECT i, 1 + (i * 7919) % " + np + ", (i * 2654435761) % 1000003 FROM q) "
           "INSERT INTO games (id, player_id, mode, seed, day, created_ms, expires_ms, score, hints, body_hash, scored_ms) "
           "SELECT 'bench' || i, " + hex + ", 1 + i % 3, h, NULL, " + now + " - (h % 28) * 86400000 - i % 86400000, "
           + now + ", (h * h) % 10000 * (h % 7) / 6, h % 3, 'hash' || i, " + now + " FROM g;\n"
           "INSERT INTO bests (mode, period, period_key, player_id, score, hints, game_id) "
           "SELECT mode, 0, 0, player_id, MAX(score), 0, MIN(id) FROM games GROUP BY mode, player_id;\n"
           "INSERT INTO bests (mode, period, period_key, player_id, score, hints, game_id) "
           "SELECT mode, 1, (created_ms / 86400000 + 3) / 7, player_id, MAX(score), 0, MIN(id) FROM games "
           "GROUP BY mode, (created_ms / 86400000 + 3) / 7, player_id;\n"
           "INSERT INTO bests (mode, period, period_key, player_id, score, hints, game_id) "
           "SELECT mode, 2, created_ms / 86400000, player_id, MAX(score), 0, MIN(id) FROM games "
           "GROUP BY mode, created_ms / 86400000, player_id;\n"
           "INSERT INTO board_counts (mode, period, period_key, band, entries) "
           "SELECT mode, period, period_key, score / 100, COUNT(*) FROM bests GROUP BY mode, period, period_key, score / 100;\n"
           "ANALYZE;\n";
}

} // namespace

void fillStore(const std::string& db, long games, long players, int64_t nowMs) {
    openStore(db, 1);  // the schema
    const bool postgres = db.rfind("postgres", 0) == 0;
    std::unique_ptr<Database> conn;
    if (postgres) conn = std::make_unique<PgDatabase>(db);
    else conn = std::make_unique<SqliteDatabase>(db);
    conn->beginWrite();
    conn->runScript(fillSql(postgres, games, players, nowMs));
    conn->commit();
    // What autovacuum would do in a while: the visibility map lets counts read the index alone.
    if (postgres) conn->runScript("VACUUM ANALYZE");
    else conn->runScript("PRAGMA wal_checkpoint(TRUNCATE)");
}

} // namespace scores::bench
