// Feeds arbitrary text to the saved-game reader. Beyond not crashing, whatever it accepts must
// hold only valid sticks and must survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/progress/SavedGame.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkSticks(const board::StickSlots& sticks) {
    for (int color : sticks.colors) check(color == -1 || (color >= 0 && color < 7) || color == 100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<SavedGame> game = readSavedGame(text, &error);
    if (!game) {
        check(text.empty() || !error.empty());
        return 0;
    }
    for (const board::Cell& cell : game->cells) checkSticks(cell);
    check(game->options.size() <= SavedGame::kMaxOptions);
    for (const board::Piece& option : game->options) checkSticks(option);

    const std::string written = writeSavedGame(*game);
    std::optional<SavedGame> again = readSavedGame(written);
    check(again.has_value());
    check(again->cells == game->cells);
    check(again->options == game->options);
    check(writeSavedGame(*again) == written);
    return 0;
}
