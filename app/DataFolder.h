#pragma once
// The data folder is one player's: private to them, and used by one program at a time.
#include <memory>
#include <string>

namespace app {

/// An exclusive lock on the data folder, held while the object lives. The kernel drops it when
/// the process ends in any way, so a killed program never leaves a stale lock behind.
class DataFolderLock {
public:
    /// Null, with `why` set, when another program holds the folder or no lock file can be made.
    static std::unique_ptr<DataFolderLock> acquire(const std::string& dir, std::string* why);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    static constexpr const char* kFileName = "tallowbrine.lock";

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

/// Takes group and other access off a folder the player owns; a shared folder (sticky, like
/// /tmp), someone else's, "/" and the folders right below it, and the home folder itself are
/// left as they are. False only when a chmod that was due failed.
bool makeFolderPrivate(const std::string& dir);

}  // namespace app
