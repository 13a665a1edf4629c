/*
 * Keeps players, games and score boards in SQL, with one set of statements for PostgreSQL and
 * SQLite. A call leases a connection from a fixed pool and gives it back at the end of its scope,
 * so a method must end its own lease before calling another that takes one. A game is inserted
 * without a score; storeScore fills the score in once and, in the same transaction, updates the
 * player's bests and the band counts. Ranks are not stored but worked out from those two tables
 * when read.
 */
#include "server/SqlStore.h"

#include "server/PgDatabase.h"
#include "server/Schema.h"
#include "server/SqliteDatabase.h"

#include <algorithm>

namespace scores {
namespace {

// Every statement the store runs; each is prepared once per connection.
constexpr const char* kCreateVersions =
    "CREATE TABLE IF NOT EXISTS schema_versions (version INTEGER PRIMARY KEY, applied_ms BIGINT NOT NULL)";
constexpr Statement kVersions{"versions", "SELECT version FROM schema_versions"};
constexpr Statement kAddVersion{"add_version", "INSERT INTO schema_versions (version, applied_ms) VALUES ($1, $2)"};
constexpr Statement kInsertPlayer{"insert_player",
    "INSERT INTO players (id, secret_hash, name, created_ms) VALUES ($1, $2, $3, $4)"};
constexpr Statement kPlayerForSecret{"player_for_secret", "SELECT id FROM players WHERE secret_hash = $1"};
constexpr Statement kPlayerName{"player_name", "SELECT name FROM players WHERE id = $1"};
constexpr Statement kSetName{"set_name", "UPDATE players SET name = $2 WHERE id = $1"};
// A reused id, or a second game for the same player and day (index games_daily), inserts nothing;
// createGame reports that as false.
constexpr Statement kInsertGame{"insert_game",
    "INSERT INTO games (id, player_id, mode, seed, day, created_ms, expires_ms) VALUES ($1, $2, $3, $4, $5, $6, $7) "
    "ON CONFLICT DO NOTHING"};
// gameOf reads these columns by position, so this list, the one in kDailyGame and gameOf must
// change together.
constexpr Statement kGame{"game",
    "SELECT id, player_id, mode, seed, day, created_ms, expires_ms, score, hints, body_hash FROM games WHERE id = $1"};
constexpr Statement kDailyGame{"daily_game",
    "SELECT id, player_id, mode, seed, day, created_ms, expires_ms, score, hints, body_hash FROM games "
    "WHERE player_id = $1 AND day = $2"};
// The first seed stored for a day stays; later inserts change nothing.
constexpr Statement kInsertSeed{"insert_seed", "INSERT INTO daily_seeds (day, seed) VALUES ($1, $2) ON CONFLICT DO NOTHING"};
constexpr Statement kSeed{"seed", "SELECT seed FROM daily_seeds WHERE day = $1"};
// The score IS NULL test lets a game be scored only once: a second submission changes no row.
constexpr Statement kScoreGame{"score_game",
    "UPDATE games SET score = $2, hints = $3, body_hash = $4, scored_ms = $5 WHERE id = $1 AND score IS NULL"};
// An equal score does not replace the row, so the game that first reached a best keeps it.
constexpr Statement kUpsertBest{"upsert_best",
    "INSERT INTO bests (mode, period, period_key, player_id, score, hints, game_id) VALUES ($1, $2, $3, $4, $5, $6, $7) "
    "ON CONFLICT (mode, period, period_key, player_id) DO UPDATE SET score = excluded.score, hints = excluded.hints, "
    "game_id = excluded.game_id WHERE excluded.score > bests.score"};
// Boards order by (score, player id), both descending, so "above" and "below" an entry are row
// comparisons that walk the index from it.
constexpr Statement kTop{"top",
    "SELECT b.player_id, p.name, b.score, b.hints FROM bests b JOIN players p ON p.id = b.player_id "
    "WHERE b.mode = $1 AND b.period = $2 AND b.period_key = $3 ORDER BY b.score DESC, b.player_id DESC LIMIT $4"};
constexpr Statement kEntry{"entry",
    "SELECT b.player_id, p.name, b.score, b.hints FROM bests b JOIN players p ON p.id = b.player_id "
    "WHERE b.mode = $1 AND b.period = $2 AND b.period_key = $3 AND b.player_id = $4"};
// Ascending, so that LIMIT keeps the entries nearest to the given one; around turns them back into
// board order.
constexpr Statement kAbove{"above",
    "SELECT b.player_id, p.name, b.score, b.hints FROM bests b JOIN players p ON p.id = b.player_id "
    "WHERE b.mode = $1 AND b.period = $2 AND b.period_key = $3 AND (b.score, b.player_id) > ($4, $5) "
    "ORDER BY b.score ASC, b.player_id ASC LIMIT $6"};
constexpr Statement kBelow{"below",
    "SELECT b.player_id, p.name, b.score, b.hints FROM bests b JOIN players p ON p.id = b.player_id "
    "WHERE b.mode = $1 AND b.period = $2 AND b.period_key = $3 AND (b.score, b.player_id) < ($4, $5) "
    "ORDER BY b.score DESC, b.player_id DESC LIMIT $6"};
// Ties ahead of an entry in board order; split from the count of higher scores so that both are
// plain ranges of the index.
constexpr Statement kTiesAhead{"ties_ahead",
    "SELECT COUNT(*) FROM bests WHERE mode = $1 AND period = $2 AND period_key = $3 AND score = $4 AND player_id > $5"};
// A rank: the entries of the bands above the score's, and those above it in its own band.
constexpr int kBandPoints = 100;
// $4 is the score, $5 its band and $6 the first score of the next band. For 250 they are 250, 2
// and 300: whole bands from 3 up are summed, and only scores from 251 to 299 are counted row by
// row.
constexpr Statement kRank{"rank",
    "SELECT (SELECT COALESCE(SUM(entries), 0) FROM board_counts WHERE mode = $1 AND period = $2 AND period_key = $3 "
    "AND band > $5) + (SELECT COUNT(*) FROM bests WHERE mode = $1 AND period = $2 AND period_key = $3 AND score > $4 "
    "AND score < $6)"};
// SUM over no rows is NULL; COALESCE makes an empty board 0.
constexpr Statement kEntries{"entries",
    "SELECT COALESCE(SUM(entries), 0) FROM board_counts WHERE mode = $1 AND period = $2 AND period_key = $3"};
// A player's submissions are stored one at a time (this row lock), so a best and its band count
// change together.
constexpr Statement kLockPlayer{"lock_player", "UPDATE players SET created_ms = created_ms WHERE id = $1"};
constexpr Statement kBestOf{"best_of",
    "SELECT score FROM bests WHERE mode = $1 AND period = $2 AND period_key = $3 AND player_id = $4"};
// The first entry in a band creates its row with a count of 1.
constexpr Statement kBandUp{"band_up",
    "INSERT INTO board_counts (mode, period, period_key, band, entries) VALUES ($1, $2, $3, $4, 1) "
    "ON CONFLICT (mode, period, period_key, band) DO UPDATE SET entries = board_counts.entries + 1"};
constexpr Statement kBandDown{"band_down",
    "UPDATE board_counts SET entries = entries - 1 WHERE mode = $1 AND period = $2 AND period_key = $3 AND band = $4"};

// NULL reads as 0, so a caller that must tell the two apart tests the optional first, as gameOf
// does for day and score.
int64_t toInt(const std::optional<std::string>& v) { return v ? std::stoll(*v) : 0; }

// Reads a row of kGame or kDailyGame. The day and score are set only when the column is not NULL,
// so a game without a score differs from one that scored 0.
GameRow gameOf(const SqlRow& r) {
    GameRow g;
    g.id = r[0].value_or("");
    g.playerId = r[1].value_or("");
    g.mode = static_cast<int>(toInt(r[2]));
    // Seeds use all 32 unsigned bits, so they travel as 64-bit integers and are narrowed only
    // here.
    g.seed = static_cast<uint32_t>(toInt(r[3]));
    if (r[4]) g.day = toInt(r[4]);
    g.createdMs = toInt(r[5]);
    g.expiresMs = toInt(r[6]);
    if (r[7]) g.score = static_cast<int>(toInt(r[7]));
    g.hints = static_cast<int>(toInt(r[8]));
    g.bodyHash = r[9].value_or("");
    return g;
}

// Expects the columns of kTop, kEntry, kAbove and kBelow: player, name, score, hints. The rank is
// left to the caller.
BoardEntry entryFrom(const SqlRow& r) {
    BoardEntry e;
    e.playerId = r[0].value_or("");
    e.name = r[1].value_or("");
    e.score = static_cast<int>(toInt(r[2]));
    e.hints = static_cast<int>(toInt(r[3]));
    return e;
}

// Fills $1 to $3 of the board statements; callers append the rest in the order of $4 onwards.
std::vector<SqlValue> boardParams(const BoardKey& b) {
    return {int64_t{b.mode}, int64_t(static_cast<int>(b.period)), b.key};
}

} // namespace

// A connection taken from the pool for one call, handed back on every path out.
class SqlStore::Lease {
public:
    // Blocks until a connection is idle. The predicate is tested under the lock, so a wakeup after
    // another thread took the connection just waits again.
    explicit Lease(SqlStore& store) : store_(store) {
        std::unique_lock lock(store.mutex_);
        store.available_.wait(lock, [&] { return !store.idle_.empty(); });
        db_ = std::move(store.idle_.back());
        store.idle_.pop_back();
    }
    ~Lease() {
        const std::lock_guard lock(store_.mutex_);
        store_.idle_.push_back(std::move(db_));
        // One connection came back, so one waiter is enough to wake.
        store_.available_.notify_one();
    }
    Database& operator*() { return *db_; }

private:
    SqlStore& store_;
    std::unique_ptr<Database> db_;
};

// Runs the body in a write transaction, rolled back when it throws.
template <typename F>
auto inTransaction(Database& db, F&& body) {
    // Outside the try: if the transaction never began, there is nothing to roll back.
    db.beginWrite();
    try {
        // The body must return a value, as a void result could not be held over the commit. Only
        // an exception rolls back; a body that returns false is still committed.
        auto result = body();
        db.commit();
        return result;
    } catch (...) {
        db.rollback();
        throw;
    }
}

// Opens at least one connection, even for 0 or a negative count, since a Lease on an empty pool
// would wait forever. The schema is migrated before the constructor returns, so other calls find
// it complete.
SqlStore::SqlStore(std::string kind, const Connect& connect, int connections) : kind_(std::move(kind)) {
    for (int i = 0; i < std::max(1, connections); ++i) idle_.push_back(connect());
    migrate(*idle_.front());
}

void SqlStore::migrate(Database& db) {
    inTransaction(db, [&] {
        // Taken before the versions are read: a process that waited here then sees what the other
        // one applied and does not run it again.
        db.lockSchema();
        db.runScript(kCreateVersions);
        std::vector<int> applied;
        for (const auto& row : db.query(kVersions, {})) applied.push_back(static_cast<int>(toInt(row[0])));
        for (const auto& m : migrations()) {
            // Each version is looked up by itself, not compared with the highest one. A migration
            // and its version row commit together, so a failure leaves neither.
            if (std::find(applied.begin(), applied.end(), m.version) != applied.end()) continue;
            db.runScript(m.sql);
            db.execute(kAddVersion, {int64_t{m.version}, int64_t{0}});
        }
        // Unused by migrate; inTransaction needs some result.
        return 0;
    });
}

int SqlStore::schemaVersion() {
    Lease db(*this);
    int version = 0;
    for (const auto& row : (*db).query(kVersions, {})) version = std::max(version, static_cast<int>(toInt(row[0])));
    return version;
}

void SqlStore::createPlayer(const std::string& id, const std::string& secretHash, const std::string& name,
                            int64_t nowMs) {
    Lease db(*this);
    (*db).execute(kInsertPlayer, {id, secretHash, name, nowMs});
}

// Looks up by the hash, so the caller hashes the secret first; an unknown hash gives nothing.
std::optional<std::string> SqlStore::playerForSecret(const std::string& secretHash) {
    Lease db(*this);
    const auto rows = (*db).query(kPlayerForSecret, {secretHash});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

std::optional<std::string> SqlStore::playerName(const std::string& id) {
    Lease db(*this);
    const auto rows = (*db).query(kPlayerName, {id});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

void SqlStore::setPlayerName(const std::string& id, const std::string& name) {
    Lease db(*this);
    (*db).execute(kSetName, {id, name});
}

bool SqlStore::createGame(const GameRow& g) {
    Lease db(*this);
    // An absent day is stored as NULL, which games_daily leaves out, so a player may have many
    // games without a day.
    const SqlValue day = g.day ? SqlValue(*g.day) : SqlValue();
    return (*db).execute(kInsertGame, {g.id, g.playerId, int64_t{g.mode}, int64_t{g.seed}, day, g.createdMs,
                                       g.expiresMs}) == 1;
}

std::optional<GameRow> SqlStore::game(const std::string& id) {
    Lease db(*this);
    const auto rows = (*db).query(kGame, {id});
    if (rows.empty()) return std::nullopt;
    return gameOf(rows[0]);
}

std::optional<GameRow> SqlStore::dailyGame(const std::string& playerId, int64_t day) {
    Lease db(*this);
    const auto rows = (*db).query(kDailyGame, {playerId, day});
    if (rows.empty()) return std::nullopt;
    return gameOf(rows[0]);
}

// Inserts the candidate, then reads back whatever is stored, so concurrent callers agree. If one
// offers 7 and another 9 for the same day and 7 is stored first, both get 7.
uint32_t SqlStore::dailySeed(int64_t day, uint32_t candidate) {
    Lease db(*this);
    (*db).execute(kInsertSeed, {day, int64_t{candidate}});
    const auto rows = (*db).query(kSeed, {day});
    if (rows.empty()) throw StoreError("the day's seed was not stored");
    return static_cast<uint32_t>(toInt(rows[0][0]));
}

// Returns false, with nothing changed, when the game does not exist or already has a score.
// Otherwise the score, the bests and the band counts all change or none do.
bool SqlStore::storeScore(const ScoreWrite& w) {
    Lease lease(*this);
    Database& db = *lease;
    return inTransaction(db, [&] {
        if (db.execute(kScoreGame, {w.gameId, int64_t{w.score}, int64_t{w.hints}, w.bodyHash, w.scoredMs}) != 1)
            return false;
        // Must come before the bests are read. Two games of one player submitted together could
        // otherwise both read the same old best and both move its band count.
        db.execute(kLockPlayer, {w.playerId});
        for (const BoardKey& b : w.boards) {
            auto key = boardParams(b);
            key.emplace_back(w.playerId);
            const auto old = db.query(kBestOf, key);
            const bool hadBest = !old.empty();
            const int64_t oldScore = hadBest ? toInt(old[0][0]) : 0;
            // A score that does not beat the best leaves the board alone. This must agree with the
            // condition in kUpsertBest, or the counts would move while the best stayed.
            if (hadBest && oldScore >= w.score) continue;
            auto params = boardParams(b);
            params.insert(params.end(), {w.playerId, int64_t{w.score}, int64_t{w.hints}, w.gameId});
            db.execute(kUpsertBest, params);
            // An improved best moves between bands: from 180 to 320, band 1 loses one and band 3
            // gains one. Within one band the two steps cancel out. A first entry on the board only
            // adds.
            if (hadBest) {
                auto down = boardParams(b);
                down.emplace_back(oldScore / kBandPoints);
                db.execute(kBandDown, down);
            }
            auto up = boardParams(b);
            up.emplace_back(int64_t{w.score / kBandPoints});
            db.execute(kBandUp, up);
        }
        return true;
    });
}

// One more than the number of entries with a higher score, so ties share a rank. On a board of
// 520, 270 and 250, the score 250 has one entry in the bands above and one above it in band 2,
// which gives rank 3. The score need not be on the board.
int64_t SqlStore::rankOf(const BoardKey& board, int score) {
    Lease db(*this);
    const int64_t band = score / kBandPoints;
    auto params = boardParams(board);
    params.insert(params.end(), {int64_t{score}, band, (band + 1) * kBandPoints});
    return 1 + toInt((*db).query(kRank, params)[0][0]);
}

// Adds up the bands instead of counting rows in bests; storeScore keeps the two in step.
int64_t SqlStore::entries(const BoardKey& board) {
    Lease db(*this);
    return toInt((*db).query(kEntries, boardParams(board))[0][0]);
}

std::vector<BoardEntry> SqlStore::top(const BoardKey& board, int limit) {
    std::vector<SqlRow> rows;
    {
        // The scope returns the connection before the ranks are worked out.
        Lease db(*this);
        auto params = boardParams(board);
        params.emplace_back(int64_t{limit});
        rows = (*db).query(kTop, params);
    }
    std::vector<BoardEntry> entries;
    for (const auto& r : rows) {
        BoardEntry e = entryFrom(r);
        // Competition ranking: a tie shares the rank of the first of its score.
        e.rank = entries.empty() ? 1
                 : entries.back().score == e.score ? entries.back().rank
                                                   : static_cast<int64_t>(entries.size()) + 1;
        entries.push_back(e);
    }
    return entries;
}

std::optional<BoardEntry> SqlStore::entryOf(const BoardKey& board, const std::string& playerId) {
    std::vector<SqlRow> rows;
    {
        // The lease must end before rankOf takes its own: with a pool of one connection, holding
        // it here would wait forever.
        Lease db(*this);
        auto params = boardParams(board);
        params.emplace_back(playerId);
        rows = (*db).query(kEntry, params);
    }
    if (rows.empty()) return std::nullopt;
    BoardEntry e = entryFrom(rows[0]);
    e.rank = rankOf(board, e.score);
    return e;
}

// Gives up to count neighbours on each side of me, in board order and without me. Both sides are
// read from the score and player id in me, so these must be the stored ones.
std::vector<BoardEntry> SqlStore::around(const BoardKey& board, const BoardEntry& me, int count) {
    std::vector<SqlRow> above, below;
    int64_t tiesAhead = 0;
    BoardEntry first;
    {
        Lease db(*this);
        auto params = boardParams(board);
        params.insert(params.end(), {int64_t{me.score}, me.playerId, int64_t{count}});
        above = (*db).query(kAbove, params);
        below = (*db).query(kBelow, params);
        // The window is contiguous in board order, so placing its first entry places the rest:
        // two counts a request, not one per entry.
        first = above.empty() ? me : entryFrom(above.back());
        auto firstParams = boardParams(board);
        firstParams.insert(firstParams.end(), {int64_t{first.score}, first.playerId});
        tiesAhead = toInt((*db).query(kTiesAhead, firstParams)[0][0]);
    }
    // With nobody above, the window starts at me, and a rank already known saves a query; a rank
    // of 0 counts as unknown. This is outside the lease because rankOf takes another.
    first.rank = above.empty() && me.rank > 0 ? me.rank : rankOf(board, first.score);
    // Entries ahead of the window's first one in board order. With rank 5 and one tie ahead it is
    // 5, so the first entry holds place 6 and a lower score right after it gets 5 + 1 + 1 = 7.
    const int64_t firstAhead = first.rank - 1 + tiesAhead;
    std::vector<BoardEntry> window;
    for (auto it = above.rbegin(); it != above.rend(); ++it) window.push_back(entryFrom(*it));
    // Kept in the window while ranking, because the entries below take their place or tied rank
    // from it; dropped from the result at the end.
    window.push_back(me);
    for (const auto& r : below) window.push_back(entryFrom(r));
    // Competition ranking: an entry with a lower score than the one before it is ranked by its
    // place; a tie shares the rank before it. The first entry needs its own count.
    window[0].rank = first.rank;
    for (size_t i = 1; i < window.size(); ++i)
        window[i].rank = window[i].score == window[i - 1].score ? window[i - 1].rank
                                                                 : firstAhead + static_cast<int64_t>(i) + 1;
    std::vector<BoardEntry> entries;
    for (auto& e : window)
        if (e.playerId != me.playerId) entries.push_back(e);
    return entries;
}

// A PostgreSQL URL is told by its prefix; any other text goes to SqliteDatabase. The lambda runs
// once for each connection in the pool.
std::unique_ptr<SqlStore> openStore(const std::string& db, int connections) {
    if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0)
        return std::make_unique<SqlStore>("postgresql", [db] { return std::make_unique<PgDatabase>(db); },
                                          connections);
    return std::make_unique<SqlStore>("sqlite", [db] { return std::make_unique<SqliteDatabase>(db); }, connections);
}

} // namespace scores
