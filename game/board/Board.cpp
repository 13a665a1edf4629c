/*
 * Reads and fills the array of slot colours. The readers walk it from slot 0 upwards and skip
 * kNoColor, which is what gives their results slot order.
 */
#include "game/board/Board.h"

namespace board {

int StickSlots::count() const {
    int n = 0;
    for (int c : colors) n += c != kNoColor;
    return n;
}

std::vector<int> StickSlots::presentColors() const {
    std::vector<int> out;
    for (int c : colors)
        if (c != kNoColor) out.push_back(c);
    return out;
}

std::vector<Stick> StickSlots::sticks() const {
    std::vector<Stick> out;
    for (int s = 0; s < kSlotCount; ++s)
        if (colors[s] != kNoColor) out.push_back({colors[s], s});
    return out;
}

bool StickSlots::put(Stick stick) {
    // The slot is tested first because the last condition indexes colors with it.
    if (!isValidSlot(stick.slot) || !isValidColor(stick.color) || colors[stick.slot] != kNoColor) return false;
    colors[stick.slot] = stick.color;
    return true;
}

}  // namespace board
