#pragma once
// Finding the assets folder: the one asked for, or the first of the usual places that holds the
// atlas, so a wrong folder is named at start-up instead of leaving the splash up for ever.
#include <string>
#include <vector>

namespace app {

/// The file every usable assets folder holds.
extern const char* const kAssetsMarker;

/// $TALLOWBRINE_ASSETS, <exe dir>/../share/tallowbrine/assets (an installed copy), ./assets,
/// <exe dir>/../../../assets (the source tree's assets seen from build/<dir>/app/); in that order,
/// only those that are set.
std::vector<std::string> assetsCandidates(const std::string& executablePath);

struct AssetsFolder {
    /// Empty when there is none; `error` then says where it looked.
    std::string dir;
    std::string error;
};

/// `chosen` (from --assets) must be a folder holding the atlas; without it the first candidate
/// that holds it wins.
AssetsFolder findAssetsFolder(const std::string& chosen, const std::string& executablePath);

}  // namespace app
