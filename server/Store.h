#pragma once
// What the service keeps: players, games (a ticket, then its verified score) and the boards.
// Everything that matters lives here, not in a process, so several processes share one store.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scores {

enum class Period { All = 0, Week = 1, Day = 2 };

/// One board: a mode's all-time, one week's or one day's best per player.
struct BoardKey {
    int mode = 0;
    Period period = Period::All;
    int64_t key = 0;  // the week or the day number; 0 for all time
};

struct GameRow {
    std::string id;
    std::string playerId;
    int mode = 0;
    uint32_t seed = 0;
    std::optional<int64_t> day;  // today's moves game: the UTC day it belongs to
    int64_t createdMs = 0;
    int64_t expiresMs = 0;
    std::optional<int> score;    // set once its record replayed
    int hints = 0;
    std::string bodyHash;
};

struct BoardEntry {
    int64_t rank = 0;
    std::string playerId;
    std::string name;
    int score = 0;
    int hints = 0;
};

struct ScoreWrite {
    std::string gameId;
    std::string playerId;
    int score = 0;
    int hints = 0;
    std::string bodyHash;
    int64_t scoredMs = 0;
    std::vector<BoardKey> boards;  // the boards this game counts on
};

class Store {
public:
    virtual ~Store() = default;
    virtual std::string kind() const = 0;

    virtual void createPlayer(const std::string& id, const std::string& secretHash, const std::string& name,
                              int64_t nowMs) = 0;
    virtual std::optional<std::string> playerForSecret(const std::string& secretHash) = 0;
    virtual std::optional<std::string> playerName(const std::string& id) = 0;
    virtual void setPlayerName(const std::string& id, const std::string& name) = 0;

    /// False when the player already has a game for that day.
    virtual bool createGame(const GameRow& game) = 0;
    virtual std::optional<GameRow> game(const std::string& id) = 0;
    virtual std::optional<GameRow> dailyGame(const std::string& playerId, int64_t day) = 0;
    /// The day's seed: the first caller's candidate, the same for everyone after.
    virtual uint32_t dailySeed(int64_t day, uint32_t candidate) = 0;

    /// In one transaction: the game's score, and each board's best where it beats it. False when
    /// the game had a score already (nothing changes).
    virtual bool storeScore(const ScoreWrite& write) = 0;

    virtual std::vector<BoardEntry> top(const BoardKey& board, int limit) = 0;
    virtual std::optional<BoardEntry> entryOf(const BoardKey& board, const std::string& playerId) = 0;
    /// Up to `count` entries ranked just above and just below the player's (not the player's own).
    virtual std::vector<BoardEntry> around(const BoardKey& board, const BoardEntry& entry, int count) = 0;
    /// 1 + the entries with a higher score (ties share a rank).
    virtual int64_t rankOf(const BoardKey& board, int score) = 0;
    /// How many players the board holds.
    virtual int64_t entries(const BoardKey& board) = 0;
};

} // namespace scores
