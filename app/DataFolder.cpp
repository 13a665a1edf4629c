/*
 * Reserves a data folder through an flock on a file inside it, and warns when the folder's mode
 * lets others in. The lock lasts as long as the object's descriptor: acquire() opens and locks it,
 * the destructor closes it.
 */
#include "app/DataFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/Quoted.h"

namespace app {

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const std::string& folder, std::string* why) {
    // "/data//" becomes "/data", while a lone "/" stays.
    std::string dir = folder;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::string path = (dir == "/" ? dir : dir + "/") + kFileName;
    // O_NOFOLLOW refuses a symbolic link under this name; O_CLOEXEC keeps a program started later
    // from inheriting the descriptor, and the lock with it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = "cannot open the lock file '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved first, since close() may change errno.
        const int error = errno;
        ::close(fd);
        *why = error == EWOULDBLOCK ? "another Tallowbrine is running on the data folder '" + dir + "'"
                                    : "cannot lock '" + path + "': " + std::strerror(error);
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() { ::close(fd_); }

bool warnIfFolderIsOpen(const std::string& dir) {
    struct stat st {};
    // 077 picks the group and other bits: 0750 warns, 0700 does not.
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 077) == 0) return false;
    engine::logWarning("files", "the data folder " + engine::quotedPath(dir) +
                                    engine::format(" is open to others (mode %04o); it is left as it is, and "
                                                   "'chmod go= FOLDER' would keep your progress to yourself",
                                                   unsigned(st.st_mode & 07777)));
    return true;
}

}  // namespace app
