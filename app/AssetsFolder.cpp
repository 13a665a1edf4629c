/*
 * Picks the folder the game reads its assets from by looking on disk for the marker file. A folder
 * named by the caller is checked alone, with no fallback to another place. Without one, the
 * candidates are tried in order and the first that passes wins. The result carries either a folder
 * or an error text, so callers test for an empty dir.
 */
#include "app/AssetsFolder.h"

#include <cstdlib>
#include <sys/stat.h>

namespace app {
namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// stat follows symbolic links, so a linked atlas counts, but a folder of that name does not.
bool holdsAtlas(const std::string& dir) {
    struct stat st {};
    return ::stat((dir + "/" + kAssetsMarker).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "/opt/bin/game" gives "/opt/bin", "/game" gives "/", and a bare "game" gives ".".
std::string parentDir(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

const char* const kAssetsMarker = "pListFiles/game-assets-1.plist";

std::vector<std::string> assetsCandidates(const std::string& executablePath) {
    std::vector<std::string> candidates;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("TALLOWBRINE_ASSETS"); env && *env) candidates.emplace_back(env);
    // An installed copy (bin/ and share/ side by side) comes before whatever ./assets the player
    // happens to start it in.
    const std::string exeDir = parentDir(executablePath);
    candidates.push_back(exeDir + "/../share/tallowbrine/assets");
    candidates.emplace_back("assets");
    candidates.push_back(exeDir + "/../../../assets");
    return candidates;
}

AssetsFolder findAssetsFolder(const std::string& chosen, const std::string& executablePath) {
    if (!chosen.empty()) {
        if (!isDirectory(chosen)) return {{}, "--assets '" + chosen + "' is not a folder"};
        if (!holdsAtlas(chosen)) return {{}, "--assets '" + chosen + "' holds no " + kAssetsMarker};
        return {chosen, {}};
    }
    std::string looked;
    for (const std::string& dir : assetsCandidates(executablePath)) {
        if (holdsAtlas(dir)) return {dir, {}};
        looked += (looked.empty() ? "'" : ", '") + dir + "'";
    }
    return {{}, std::string("no assets folder found (none of ") + looked + " holds " + kAssetsMarker +
                    "); name one with --assets DIR"};
}

}  // namespace app
