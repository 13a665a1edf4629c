/*
 * Walks the folders a rule names, picks the include lines out of each source file with regular
 * expressions and records those that break the rule. checkLayer builds one FileChecker per rule,
 * which lists the forbidden files once, then hands it the sorted files one by one; all of them
 * append to the same vector. Each include is judged in a fixed order: SDL by name, the path beside
 * the file, the include roots, then a suffix match on the forbidden list. Lines are read as plain
 * text, so an include under an inactive #if counts too.
 */
#include "IncludeRules.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

namespace layering {
namespace fs = std::filesystem;
namespace {

bool isSourceFile(const fs::path& path) {
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".cpp", ".cc", ".inl"};
    return kExtensions.count(path.extension().string()) > 0;
}

// Compares whole path components without touching the disk: "engine/src2/A.h" seen from
// "engine/src" is "../src2/A.h", so it is outside. A folder counts as under itself, and a relative
// path against an absolute one gives an empty result, hence false.
bool isUnder(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

std::vector<fs::path> scannedFiles(const fs::path& repository, const LayerRule& rule) {
    std::vector<fs::path> files;
    for (const fs::path& folder : rule.scanned) {
        // The directory iterator would throw on a folder that does not exist.
        if (!fs::is_directory(repository / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(repository / folder)) {
            if (!entry.is_regular_file() || !isSourceFile(entry.path())) continue;
            const fs::path relative = entry.path().lexically_relative(repository);
            const bool skipped = std::any_of(rule.skipped.begin(), rule.skipped.end(),
                                             [&](const fs::path& s) { return isUnder(relative, s); });
            if (!skipped) files.push_back(relative);
        }
    }
    // Directory iteration has no fixed order; sorting gives reports and tests a stable one.
    std::sort(files.begin(), files.end());
    return files;
}

// Every file of the forbidden folders, relative to the repository, for matching by suffix.
std::vector<fs::path> forbiddenFiles(const fs::path& repository, const LayerRule& rule) {
    std::vector<fs::path> files;
    for (const fs::path& folder : rule.forbidden) {
        if (!fs::is_directory(repository / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(repository / folder))
            if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(repository));
    }
    return files;
}

// "SDL.h", "SDL2/SDL_image.h", "SDL_mixer.h": any part of the path naming SDL.
bool namesSdl(const fs::path& include) {
    // rfind at position 0 is a case-sensitive prefix test, so the engine's own "sdl" folder does
    // not match.
    for (const fs::path& part : include)
        if (part.string().rfind("SDL", 0) == 0) return true;
    return false;
}

bool endsWith(const fs::path& path, const fs::path& tail) {
    auto p = std::distance(path.begin(), path.end());
    auto t = std::distance(tail.begin(), tail.end());
    // An empty tail would match every path, and a longer one would move the iterator before the
    // beginning.
    if (t == 0 || t > p) return false;
    auto it = path.begin();
    std::advance(it, p - t);
    return std::equal(it, path.end(), tail.begin(), tail.end());
}

// The include with its leading "../" and "./" taken off: what is left names the file.
fs::path tailOf(const fs::path& include) {
    fs::path tail;
    bool leading = true;
    // Normalising first folds the inner steps, so "../../engine/include/../src/Private.h" leaves
    // "engine/src/Private.h".
    for (const fs::path& part : include.lexically_normal()) {
        if (leading && (part == ".." || part == ".")) continue;
        leading = false;
        tail /= part;
    }
    return tail;
}

class FileChecker {
public:
    FileChecker(const fs::path& repository, const LayerRule& rule)
        : repository_(fs::weakly_canonical(repository)), rule_(rule), forbidden_(forbiddenFiles(repository, rule)) {}

    void check(const fs::path& file, std::vector<Violation>& out) const {
        std::ifstream in(repository_ / file);
        // The \b makes "include" fail on "include_next", since "_" is a word character, and the
        // regex then tries the longer word.
        static const std::regex kInclude(R"(^\s*#\s*(include|include_next|import)\b\s*(.*)$)");
        static const std::regex kTarget(R"(^([<"])([^>"]+)[>"])");
        std::string text;
        int lineNumber = 0;
        while (std::getline(in, text)) {
            ++lineNumber;
            std::smatch match;
            if (!std::regex_search(text, match, kInclude)) continue;
            const std::string rest = match[2];
            std::smatch target;
            // A macro such as HEADER_NAME has no quotes or brackets, so it is reported rather than
            // let through.
            if (!std::regex_search(rest, target, kTarget)) {
                out.push_back({file, lineNumber, rest, "not a literal path, so it cannot be checked"});
                continue;
            }
            const bool quoted = target[1] == "\"";
            const std::string why = judge(file, fs::path(target[2].str()), quoted);
            if (!why.empty()) out.push_back({file, lineNumber, target[2], why});
        }
    }

private:
    // Empty when the include is fine, else why not.
    std::string judge(const fs::path& file, const fs::path& include, bool quoted) const {
        // Goes by the name alone, before any lookup, so the answer does not depend on where SDL is
        // installed.
        if (namesSdl(include) && !rule_.sdlAllowed) return "an SDL header";
        // Quoted includes look beside the file first; a relative path can reach anywhere.
        if (quoted) {
            const fs::path beside = (repository_ / file).parent_path() / include;
            // The first file found decides, and the include roots are then not tried.
            // Canonicalising removes ".." and symlinks, so the folder test sees the real place.
            if (fs::exists(beside)) return judgeResolved(fs::weakly_canonical(beside));
        }
        for (const fs::path& root : rule_.includeRoots) {
            const fs::path underRoot = repository_ / root / include;
            if (fs::exists(underRoot)) return judgeResolved(fs::weakly_canonical(underRoot));
        }
        // Not found where the layer looks: if it names a forbidden file, only an extra include
        // path could have found it.
        const fs::path tail = tailOf(include);
        // Catches "Shell.h" through app/Shell.h. Headers that match nothing here, such as
        // <vector>, pass.
        for (const fs::path& forbidden : forbidden_)
            if (endsWith(forbidden, tail)) return "names " + forbidden.generic_string();
        return {};
    }

    // Both paths must be canonical, or a symlinked repository folder would make its own files look
    // like outside ones.
    std::string judgeResolved(const fs::path& resolved) const {
        if (!isUnder(resolved, repository_)) return {};  // a system header
        const fs::path relative = resolved.lexically_relative(repository_);
        for (const fs::path& folder : rule_.forbidden)
            if (isUnder(relative, folder)) return "reaches " + relative.generic_string();
        return {};
    }

    fs::path repository_;
    // Held by reference, so the rule must outlive the checker.
    const LayerRule& rule_;
    std::vector<fs::path> forbidden_;
};

}  // namespace

std::vector<Violation> checkLayer(const fs::path& repository, const LayerRule& rule) {
    std::vector<Violation> violations;
    const FileChecker checker(repository, rule);
    for (const fs::path& file : scannedFiles(repository, rule)) checker.check(file, violations);
    return violations;
}

// Uses the same filter as checkLayer, so the count is of the files that are really read.
size_t countScannedFiles(const fs::path& repository, const LayerRule& rule) {
    return scannedFiles(repository, rule).size();
}

// Gives, for example, "game/play/Probe.cpp:1: #include Private.h (names engine/src/Private.h)".
std::string describe(const Violation& violation) {
    return violation.file.generic_string() + ":" + std::to_string(violation.line) + ": #include " +
           violation.include + " (" + violation.why + ")";
}

}  // namespace layering
