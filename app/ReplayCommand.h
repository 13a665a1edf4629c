#pragma once
// `tallowbrine --replay FILE`: a game's record replayed with the plain model alone — no scene,
// window, assets, data folder or lock.
#include <ostream>
#include <string>

namespace app {

/// Prints {"consistent","mode","seed","score","reason","hintsUsed","frames"} (and "error") on
/// `out`; 0 when the record is consistent, 2 when it is not or cannot be read (one line on `err`).
int runReplay(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace app
