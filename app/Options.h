#pragma once
// The desktop program's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace app {

struct Options {
    bool headless = false;
    /// Unset: 720x1280 headless, Window::defaultWindowFrame() in a window.
    std::optional<engine::Size> framePixels;
    /// Empty: FileUtils' default data directory.
    std::string dataDir;
    /// Empty: found by findAssetsFolder().
    std::string assetsDir;
    std::optional<uint32_t> seed;
    bool mute = false;
    bool noAds = false;
    std::string traceFile;
    std::string scriptFile;
    /// A game's record to replay instead of playing.
    std::string replayFile;
    /// The scores service's address; empty: TALLOWBRINE_SCORES, else none.
    std::string scoresUrl;
    bool showHelp = false;
    bool showVersion = false;
};

struct OptionsResult {
    std::optional<Options> options;
    /// One line naming what was wrong (set when options is empty).
    std::string error;
};

/// Parses argv[1..]; never exits, so tests can feed it tables of argument lists.
OptionsResult parseOptions(const std::vector<std::string>& args);

/// "WxH" with positive whole numbers, both at most engine::kMaxTextureSide.
std::optional<engine::Size> parseFrameSize(const std::string& text);

/// `path` made absolute against the working directory; empty and absolute paths as they are.
std::string absolutePath(const std::string& path);

/// The same options with every relative path made absolute against the working directory now,
/// so nothing later reads a data path against the assets folder or a changed directory.
Options withAbsolutePaths(Options options);

std::string usageText();
/// "tallowbrine 0.1" and a newline.
std::string versionText();

}  // namespace app
