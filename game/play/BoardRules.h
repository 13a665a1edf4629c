#pragma once
// The two rules every board scene plays by: whether a piece fits a cell, and whether a line's
// colours match.
#include <vector>

class SticksCell;
class SticksGroup;

namespace play {

/// Fewest clockwise steps (0..3) after which every stick of the piece lands on a free slot of
/// the cell, or −1 (also for a missing cell or piece). Colours play no part.
int canRotateToPlace(const SticksCell* cell, const SticksGroup* group);

/// −1 (an empty slot) never matches; magic (100) matches anything, three magic sticks included.
bool isColorsMatched(const std::vector<int>& colors);

}  // namespace play
