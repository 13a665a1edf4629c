#pragma once
// What a long run must leave behind: a store that reads back, with bests no lower than any score
// seen and never a negative coin balance.
#include <string>
#include <vector>

#include "tools/autoplay/Bot.h"

namespace autoplay {

/// Opens the store file on a connection of its own (what a restart would read) and lists every
/// inconsistency with what the bot saw; empty when all is well.
std::vector<std::string> checkStoreReadsBack(const std::string& storePath, const BotStats& stats);

}  // namespace autoplay
