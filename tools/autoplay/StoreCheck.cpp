/*
 * Opens the store file a second time and holds its values against what the bot saw in play. Each
 * failed check adds a message and the rest still run, so one call reports them all.
 */
#include "tools/autoplay/StoreCheck.h"

#include <variant>

#include "engine/KeyValueStore.h"

namespace autoplay {
namespace {

// Indexed by game mode, 1 to 3. Slot 0 is null and must not be looked up.
const char* const kBestKeys[4] = {nullptr, "endless_high_score", "moves_high_score", "timed_high_score"};

}  // namespace

std::vector<std::string> checkStoreReadsBack(const std::string& storePath, const BotStats& stats) {
    std::vector<std::string> problems;
    const engine::KeyValueStore reader(storePath);
    const auto values = reader.allValues();
    if (values.empty()) problems.push_back("the store reads back empty");

    for (const auto& [key, value] : values) {
        const bool numeric = key == "coins" || key.find("score") != std::string::npos || key == "level" ||
                             key == "lvl_xp" || key == "game_xp" || key == "session_count";
        if (numeric && !std::holds_alternative<int>(value)) problems.push_back(key + " is stored as a non-number");
    }
    const int coins = reader.getIntegerForKey("coins", 0);
    if (coins < 0) problems.push_back("coins read back as " + std::to_string(coins));
    // Catches a dip that was made good later: a balance of −5 that ends at 20 passes the check
    // above but not this one.
    if (stats.lowestCoinsSeen < 0) problems.push_back("coins fell to " + std::to_string(stats.lowestCoinsSeen));
    for (int mode = 1; mode <= 3; ++mode) {
        const int best = reader.getIntegerForKey(kBestKeys[mode], 0);
        // Only a lower best is a problem; a higher one may come from an earlier run in the same
        // folder.
        if (best < stats.bestScoreSeen[mode])
            problems.push_back(std::string(kBestKeys[mode]) + " is " + std::to_string(best) + ", below the score " +
                               std::to_string(stats.bestScoreSeen[mode]) + " seen in play");
    }
    const int endlessScore = reader.getIntegerForKey("endless_score", 0);
    if (endlessScore > reader.getIntegerForKey("endless_high_score", 0))
        problems.push_back("endless_score " + std::to_string(endlessScore) + " is above its best");
    // A store without a level reads as 1 and passes.
    if (reader.getIntegerForKey("level", 1) < 1) problems.push_back("level below 1");
    return problems;
}

}  // namespace autoplay
