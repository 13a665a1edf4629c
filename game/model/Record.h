#pragma once
// The record of one game (one session of an endless game): its seed, what the player did and
// what the game dealt, each at its frame, and how it ended. Written as one JSON object (the
// format is described in docs/ARCHITECTURE.md, "Game records"); the reader trusts nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/model/Game.h"

namespace model {

/// The program's version, which every record names.
std::string programVersion();

enum class EventKind { Deal, Place, Tap, Magic, Grenade, Background, Foreground };
/// "deal", "place", "tap", "magic", "grenade", "background", "foreground".
const char* eventName(EventKind kind);

struct Event {
    EventKind kind = EventKind::Deal;
    /// Game time, in frames of 1/60 s since the scene started.
    int64_t frame = 0;
    /// Deal, place, magic: the option slot.
    int slot = -1;
    /// Place, tap, grenade: the board cell.
    int cell = -1;
    /// Place: clockwise steps the piece turned from how it was dealt.
    int turn = 0;
    /// Deal, magic: the generator's position just before.
    uint64_t position = 0;
    /// Deal, magic: the piece dealt.
    board::Piece piece;
    bool operator==(const Event&) const = default;
};

/// Where a resumed endless session started.
struct StartState {
    board::Board board;
    Pieces pieces;
    int score = 0;
    int gameXP = 0;
    bool operator==(const StartState&) const = default;
};

struct EndState {
    int64_t frame = 0;
    board::Board board;
    Pieces pieces;
    /// Points in flight included.
    int score = 0;
    std::string reason;
    bool operator==(const EndState&) const = default;
};

struct Record {
    std::string version;
    int mode = kModeEndless;
    uint32_t seed = 0;
    std::optional<StartState> start;
    std::vector<Event> events;
    std::optional<EndState> end;
    bool operator==(const Record&) const = default;
};

struct RecordLimits {
    size_t maxBytes = 16 * 1024 * 1024;
    size_t maxEvents = 200000;
};

/// Compact JSON, members in a fixed order.
std::string writeRecord(const Record& record);
/// The record, or nothing with the reason in *error (the text is not JSON, a member is missing or
/// of the wrong kind, a value out of range, too big).
std::optional<Record> readRecord(std::string_view text, std::string* error = nullptr, const RecordLimits& limits = {});

/// The game a record starts from: fresh, or the resumed session's start.
Game startingGame(const Record& record);

}  // namespace model
