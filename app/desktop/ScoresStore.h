#pragma once
// What the scores client keeps in the key-value store: the finished games waiting for the
// service's answer (records/ keeps only the last few), so that none is lost to a closed program
// or a service that is down, and the tickets on hand, so a game started offline is still ranked.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app::desktop {

struct PendingGame {
    /// The ticket's game id: sending the same record again is answered the same, never counted twice.
    std::string id;
    std::string record;
};

/// The queue as stored; a damaged entry is dropped with a log line, the rest kept.
std::vector<PendingGame> readPendingGames();
/// Writes and flushes the queue; false (with a log line) when the store could not keep it.
bool writePendingGames(const std::vector<PendingGame>& games);

struct HeldTicket {
    std::string id;
    uint32_t seed = 0;
    /// Wall-clock milliseconds when it was handed out: a ticket lives a day.
    int64_t fetchedMs = 0;
};
/// Indexed by game mode (1-3); index 0 unused.
using HeldTickets = std::array<std::optional<HeldTicket>, 4>;

/// The tickets as stored; anything damaged reads as no ticket.
HeldTickets readHeldTickets();
void writeHeldTickets(const HeldTickets& tickets);

}  // namespace app::desktop
