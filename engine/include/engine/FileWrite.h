#pragma once
// Writing a file whole or not at all, and hearing of the game's own writes that failed.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct FileWriteOptions {
    /// The new file's mode, before the umask: 0600 for the player's files, 0666 for a file
    /// someone asked for by name (as fopen would make it).
    unsigned mode = 0600;
    /// False: never over anything already at the name (the result says nameTaken).
    bool replaceExisting = true;
};

struct FileWriteResult {
    bool ok = false;
    /// replaceExisting was false and something is at the name.
    bool nameTaken = false;
    /// Empty when ok: "cannot write 'PATH': why".
    std::string error;
};

/// Empty when `path` may be replaced: nothing is there, a regular file, or a symbolic link
/// (the link is replaced, never followed). Else why not: "it is a FIFO, not a regular file".
std::string whyNotReplaceable(const std::string& path);

/// Writes `bytes` into a fresh temporary beside `path`, syncs it and renames it over `path`. A
/// FIFO, a device, a folder or a socket at `path` is refused untouched; on any failure (a full
/// disk, a file-size limit, a read-only folder) the old file stays as it was and no temporary
/// is left behind.
FileWriteResult writeFileWhole(const std::string& path, std::string_view bytes, const FileWriteOptions& options = {});

/// Told of each of the game's own writes that failed (a save, a screenshot, the trace), so a
/// scripted run can fail for it; empty: nobody is told. Writes asked for by a caller that
/// answers for them itself are not reported here.
void setWriteFailureListener(std::function<void(const std::string& what)> listener);
void reportWriteFailure(const std::string& what);

}  // namespace engine
