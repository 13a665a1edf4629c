/*
 * Guards the data folder in two separate ways: an advisory lock that keeps a second program out,
 * and a mode change that keeps other users out. The lock lives in an open descriptor owned by the
 * returned object, so destroying that object releases it. The mode change stands alone and leaves
 * a folder untouched whenever it cannot tell that narrowing it is right.
 */
#include "app/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"

namespace app {

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const std::string& folder, std::string* why) {
    std::string dir = folder;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::string path = (dir == "/" ? dir : dir + "/") + kFileName;
    // O_NOFOLLOW refuses a lock file that is a symbolic link. O_CLOEXEC keeps the descriptor out
    // of programs started later, which would otherwise hold the lock after this one ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = "cannot open the lock file '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    int locked;
    do {
        // LOCK_NB makes a held lock fail at once instead of waiting; only a signal leads to
        // another try.
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        *why = error == EWOULDBLOCK ? "another Tallowbrine is running on the data folder '" + dir + "'"
                                    : "cannot lock '" + path + "': " + std::strerror(error);
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() { ::close(fd_); }

namespace {

// "/", a folder just below it (/usr, /tmp, /home) or the home folder itself holds more than the
// game's files; run as root, "own" would otherwise take in the whole system.
bool isSystemOrHomeFolder(const std::string& dir) {
    char* real = ::realpath(dir.c_str(), nullptr);
    // A path that cannot be resolved is treated as protected, so its mode stays as it is.
    if (!real) return true;
    const std::string path = real;
    std::free(real);
    // "/usr" has no slash after the first and stops here; "/usr/games" goes on to the home check.
    if (path == "/" || path.find('/', 1) == std::string::npos) return true;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return false;
    char* realHome = ::realpath(home, nullptr);
    const bool isHome = realHome && path == realHome;
    std::free(realHome);
    return isHome;
}

}  // namespace

bool makeFolderPrivate(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    if (st.st_uid != ::geteuid() || (st.st_mode & S_ISVTX) || (st.st_mode & 077) == 0) return true;
    if (isSystemOrHomeFolder(dir)) return true;
    // The mask keeps the owner's and the special bits: 0755 becomes 0700, and 02775 becomes 02700.
    if (::chmod(dir.c_str(), st.st_mode & 07700) != 0) {
        engine::logWarning("files", "cannot make the data folder '" + dir + "' private: " + std::strerror(errno));
        return false;
    }
    engine::logInfo("files", "the data folder '" + dir + "' was open to others; it is now the player's only");
    return true;
}

}  // namespace app
