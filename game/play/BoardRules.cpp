/*
 * Decides whether a piece can be turned to fit a cell, by trying its turns against the cell's free
 * slots, and whether a line's colours agree once magic sticks are set aside.
 */
#include "game/play/BoardRules.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"

namespace play {

int canRotateToPlace(const SticksCell* cell, const SticksGroup* group) {
    if (!cell || !group) return -1;
    std::vector<int> filled = group->getFilledAngles();
    const std::vector<int> free = cell->getUnfilledAngles();
    for (int k = 0; k < Stick::kAngleCount; ++k) {
        bool fits = true;
        for (int j = 0; j < Stick::kAngleCount; ++j) fits = fits && (!filled[j] || free[j]);
        if (fits) return k;
        // One clockwise step: every stick moves from slot j to j + 1.
        std::vector<int> turned(Stick::kAngleCount);
        // Slot j takes from the slot before it, wrapping round: {1,0,0,1} becomes {1,1,0,0}.
        for (int j = 0; j < Stick::kAngleCount; ++j) turned[j] = filled[(j + 3) % Stick::kAngleCount];
        filled = std::move(turned);
    }
    return -1;
}

bool isColorsMatched(const std::vector<int>& colors) {
    if (std::find(colors.begin(), colors.end(), Stick::kNoColor) != colors.end()) return false;
    std::vector<int> plain;
    std::copy_if(colors.begin(), colors.end(), std::back_inserter(plain), [](int c) { return c != Stick::kMagicColor; });
    // A line of magic sticks leaves plain empty; all_of is then true without calling front().
    // {100, 2, 2} matches, {100, 2, 5} does not.
    return std::all_of(plain.begin(), plain.end(), [&](int c) { return c == plain.front(); });
}

}  // namespace play
