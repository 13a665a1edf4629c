#pragma once
// The saved endless game as a compact JSON document:
//   {"cells":[9 × [records]],"options":[0–2 × [records]]}, a record being {"a":angle,"c":colour}.
// The reader never trusts the text: whatever it hands out is a valid angle and colour.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/board/Board.h"

struct SavedGame {
    static constexpr size_t kCellCount = 9;
    static constexpr size_t kMaxOptions = 2;
    /// Refused whole beyond these: nothing the game writes comes near them.
    static constexpr size_t kMaxTextBytes = 64 * 1024;
    static constexpr int kMaxDepth = 8;

    std::array<board::Cell, kCellCount> cells{};
    /// Offered pieces in slot order, empty slots left out (so entry i is not always slot i).
    std::vector<board::Piece> options;
    bool hasCells = false;
    bool hasOptions = false;

    bool operator==(const SavedGame&) const = default;
};

/// Compact text: members in order, each entry's records in slot order.
std::string writeSavedGame(const SavedGame& game);

/// Nothing when the text is empty, does not parse, is not an object, or is too big or too deep:
/// the board then starts fresh. Otherwise every usable record; a record whose "a" is not 0–3 or
/// whose "c" is not 0–6 or 100, that is not an object, or that repeats a slot of its entry is
/// skipped, and so is an entry that is not an array. A missing "a" or "c" reads as 0.
/// `error`, when given, says why a non-empty text was refused.
std::optional<SavedGame> readSavedGame(const std::string& text, std::string* error = nullptr);

/// One entry of records, `[{"a":angle,"c":colour}...]`, read by the same rules as an entry of a
/// saved game (the tutorial's boards are written this way); nothing for text that is not JSON.
std::optional<board::Cell> readStickRecords(const std::string& text);
