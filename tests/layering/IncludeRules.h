#pragma once
// Reads the #include lines of a layer's files and says which reach a layer they must not: an SDL
// header, or a file under a forbidden folder by any spelling (a relative "../../engine/src/...",
// a bare name that only an extra include path would find).
#include <filesystem>
#include <string>
#include <vector>

namespace layering {

struct LayerRule {
    std::string name;
    /// Folders whose files are read, relative to the repository.
    std::vector<std::filesystem::path> scanned;
    /// Folders inside `scanned` that are left out (an engine backend may include SDL).
    std::vector<std::filesystem::path> skipped;
    /// Folders no scanned file may include from.
    std::vector<std::filesystem::path> forbidden;
    /// Where the layer's own include roots point, relative to the repository ("engine/include").
    std::vector<std::filesystem::path> includeRoots;
    /// The engine's backends are where SDL belongs.
    bool sdlAllowed = false;
};

struct Violation {
    std::filesystem::path file;  // relative to the repository
    int line = 0;
    std::string include;
    std::string why;
};

/// Every offending include of the rule's files, in file and line order.
std::vector<Violation> checkLayer(const std::filesystem::path& repository, const LayerRule& rule);
/// How many files the rule reads (so a rule whose folders moved is noticed).
size_t countScannedFiles(const std::filesystem::path& repository, const LayerRule& rule);
std::string describe(const Violation& violation);

}  // namespace layering
