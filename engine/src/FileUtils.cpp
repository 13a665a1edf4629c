/*
 * Resolves asset names against a root folder, reads whole files under a size cap, and picks and
 * creates the folder for saved data. Reads go through fullPathForFilename, so relative names land
 * under the assets root while absolute ones pass unchanged; a failed read is logged and comes back
 * as nullopt. The writable folder is worked out on each getWritablePath call, from the explicit
 * setting first and the environment after it, and is created on demand.
 */
#include "engine/FileUtils.h"

#include "engine/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

std::unique_ptr<FileUtils> g_instance;

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A lone slash survives, so the root stays a valid path: "/data//" becomes "/data" and "//"
// becomes "/".
std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // A service without HOME still has a password entry.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

std::string defaultWritablePath() {
    // XDG says relative values are invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return withoutTrailingSlashes(xdg) + "/tallowbrine";
    const std::string home = homeDirectory();
    if (!home.empty()) return withoutTrailingSlashes(home) + "/.local/share/tallowbrine";
    // Last resort without any home: relative, so it depends on the working directory at the time
    // of use.
    return "tallowbrine-data";
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Built on first use and again after reset(), which destroys the old object: pointers fetched
    // earlier dangle, and the roots set on it are gone.
    if (!g_instance) g_instance = std::make_unique<FileUtils>();
    return g_instance.get();
}

void FileUtils::reset() { g_instance.reset(); }

void FileUtils::setAssetsRoot(const std::string& dir) { assetsRoot_ = withoutTrailingSlashes(dir); }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || name.front() == '/' || assetsRoot_.empty()) return name;
    // Joining as usual would give "//a.png" here instead of "/a.png".
    if (assetsRoot_ == "/") return "/" + name;
    return assetsRoot_ + "/" + name;
}

bool FileUtils::isFileExist(const std::string& nameOrPath) const {
    return !nameOrPath.empty() && isRegularFile(fullPathForFilename(nameOrPath));
}

std::optional<std::string> FileUtils::readText(const std::string& nameOrPath, size_t maxBytes) const {
    auto bytes = readBytes(nameOrPath, maxBytes);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<unsigned char>> FileUtils::readBytes(const std::string& nameOrPath, size_t maxBytes) const {
    const std::string path = fullPathForFilename(nameOrPath);
    // Opening a directory "succeeds" with ifstream and then reads nothing; refuse it up front.
    std::ifstream in;
    struct stat st {};
    const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Checked before opening, so an oversized file is refused before its contents take memory. A
    // file of exactly maxBytes is still read.
    if (regular && static_cast<unsigned long long>(st.st_size) > maxBytes) {
        logWarning("files", "not reading '" + path + "': it is " + std::to_string(st.st_size) + " bytes, more than " +
                                std::to_string(maxBytes));
        return std::nullopt;
    }
    // Anything but a regular file leaves the stream closed, so a missing file, a directory and a
    // failed open all end in the branch below.
    if (regular) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        logWarning("files", "cannot read '" + path + "'");
        return std::nullopt;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        logWarning("files", "read error in '" + path + "'");
        return std::nullopt;
    }
    return bytes;
}

void FileUtils::setWritablePath(const std::string& dir) {
    // Relative data paths would otherwise be read against the assets folder.
    std::string absolute = dir;
    // An empty dir stays empty, which sends getWritablePath back to the default. If getcwd fails,
    // the path is kept relative.
    if (!dir.empty() && dir.front() != '/') {
        char here[4096];
        if (::getcwd(here, sizeof here)) absolute = std::string(here) + "/" + dir;
    }
    writablePath_ = withoutTrailingSlashes(absolute);
}

std::string FileUtils::getWritablePath() const {
    const std::string dir = writablePath_.empty() ? defaultWritablePath() : writablePath_;
    static std::string lastFailure;  // one line per directory, not one per call
    if (!createDirectory(dir)) {
        if (lastFailure != dir) logError("files", "cannot create the data directory '" + dir + "'");
        lastFailure = dir;
    }
    // The path is returned even when creation failed, with the error only in the log. It ends in
    // one slash so that a file name can be appended directly.
    return dir == "/" ? dir : dir + "/";
}

bool FileUtils::createDirectory(const std::string& dir) {
    if (dir.empty()) {
        logWarning("files", "createDirectory: empty path");
        return false;
    }
    const std::string target = withoutTrailingSlashes(dir);
    if (isDirectory(target)) return true;

    // mkdir -p, but every component we create is private to the user: the data directory holds
    // the player's store and analytics.
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading slash. For "/a/b" the parts are "/a" and
        // then, with pos at npos, the whole "/a/b", after which the loop ends.
        pos = target.find('/', pos + 1);
        const std::string part = target.substr(0, pos);
        if (part.empty() || isDirectory(part)) continue;
        // EEXIST with a directory in place means it appeared after the check above, which is as
        // good as making it. Other failures stop here and leave the parents already made.
        if (::mkdir(part.c_str(), 0700) == 0) {
            // The umask can only remove bits, but a parent's default ACL could add some.
            ::chmod(part.c_str(), 0700);
        } else if (errno != EEXIST || !isDirectory(part)) {
            return false;
        }
    }
    return isDirectory(target);
}

}  // namespace engine
