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

/// One warning when a data folder that was already there is open to its group or to others. The
/// folder is left as it is: its mode is its owner's choice (a shared group folder, a system one
/// when run as root). The folders the game makes itself are private from the start.
bool warnIfFolderIsOpen(const std::string& dir);

}  // namespace app
