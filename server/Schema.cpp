#include "server/Schema.h"

namespace scores {

// Only types and statements both SQLite and PostgreSQL read the same way. A game is one row from
// ticket to score; the body is kept as its hash (enough to tell a resend from a different record)
// so a million games stay small. `bests` is each player's best on each board, ranked by its index.
// The bands' width (100 points) is kBandPoints in SqlStore.cpp.
const std::vector<Migration>& migrations() {
    static const std::vector<Migration> kMigrations = {
        {1, R"sql(
CREATE TABLE players (
  id TEXT PRIMARY KEY,
  secret_hash TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  created_ms BIGINT NOT NULL
);
CREATE TABLE games (
  id TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  mode SMALLINT NOT NULL,
  seed BIGINT NOT NULL,
  day INTEGER,
  created_ms BIGINT NOT NULL,
  expires_ms BIGINT NOT NULL,
  score INTEGER,
  hints INTEGER NOT NULL DEFAULT 0,
  body_hash TEXT,
  scored_ms BIGINT
);
CREATE UNIQUE INDEX games_daily ON games (player_id, day) WHERE day IS NOT NULL;
CREATE TABLE bests (
  mode SMALLINT NOT NULL,
  period SMALLINT NOT NULL,
  period_key INTEGER NOT NULL,
  player_id TEXT NOT NULL REFERENCES players(id),
  score INTEGER NOT NULL,
  hints INTEGER NOT NULL,
  game_id TEXT NOT NULL,
  PRIMARY KEY (mode, period, period_key, player_id)
);
CREATE INDEX bests_rank ON bests (mode, period, period_key, score, player_id);
CREATE TABLE daily_seeds (
  day INTEGER PRIMARY KEY,
  seed BIGINT NOT NULL
);
)sql"},
        // How many entries each board has in each band of 100 points, so that a rank is a sum over
        // the bands above and a count inside one band, not a count of everything above.
        {2, R"sql(
CREATE TABLE board_counts (
  mode SMALLINT NOT NULL,
  period SMALLINT NOT NULL,
  period_key INTEGER NOT NULL,
  band INTEGER NOT NULL,
  entries INTEGER NOT NULL,
  PRIMARY KEY (mode, period, period_key, band)
);
INSERT INTO board_counts (mode, period, period_key, band, entries)
  SELECT mode, period, period_key, score / 100, COUNT(*) FROM bests GROUP BY mode, period, period_key, score / 100;
)sql"},
    };
    return kMigrations;
}

} // namespace scores
