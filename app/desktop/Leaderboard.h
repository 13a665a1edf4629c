#pragma once
// The desktop's leaderboard: the ten best scores of each game mode with the time they were made,
// kept in leaderboard.json in the data directory.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app::desktop {

struct LeaderboardEntry {
    int score = 0;
    int64_t timeMs = 0;
    bool operator==(const LeaderboardEntry&) const = default;
};

class Leaderboard {
public:
    static constexpr size_t kKept = 10;
    static constexpr int kFirstMode = 1;
    static constexpr int kLastMode = 3;

    /// Empty `path`: "leaderboard.json" in the data directory. The file is read on first use.
    explicit Leaderboard(std::string path = {});

    /// Records a score of mode 1–3 (endless, moves, timed) and saves; false, with one log line,
    /// for another mode or a negative score.
    bool submit(int mode, int score, int64_t timeMs);
    /// Best first; equal scores keep the order they were made in. Empty for an unknown mode.
    const std::vector<LeaderboardEntry>& entries(int mode);
    std::optional<int> best(int mode);

    /// "endless", "moves", "timed" (the file's keys), or "" for another mode.
    static const char* modeKey(int mode);
    std::string path() const;

private:
    void ensureLoaded();
    void load(const std::string& file);
    void save();

    std::string path_;
    bool loaded_ = false;
    // False when a damaged file could not be moved aside: it is never overwritten.
    bool writable_ = true;
    std::array<std::vector<LeaderboardEntry>, kLastMode> modes_;
};

}  // namespace app::desktop
