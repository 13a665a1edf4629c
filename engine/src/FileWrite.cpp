#include "engine/FileWrite.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Quoted.h"

namespace engine {
namespace {

std::function<void(const std::string&)> g_failureListener;

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return nullptr;
}

// Beside the target, so the rename stays within one file system; the name is cut so that the
// suffix never pushes it past the longest name a folder holds.
std::string temporaryName(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(nameStart);
    if (name.size() > 200) name.resize(200);
    return path.substr(0, nameStart) + name + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1) + attempt);
}

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write that takes nothing and says no error would loop for ever.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Puts the temporary at `path` only if nothing is there; errno EEXIST when something is.
bool renameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that rename: a hard link is just as exclusive.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != ENOSYS) return false;
#endif
    // The page has one thread and its files are its own: looking first is enough there.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::string whyNotReplaceable(const std::string& path) {
    struct stat st {};
    // Anything lstat cannot tell (no such folder, no access) shows when the temporary is made.
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return {};
    const char* kind = kindOf(st.st_mode);
    return kind ? std::string("it is ") + kind + ", not a regular file" : "it is not a regular file";
}

FileWriteResult writeFileWhole(const std::string& path, std::string_view bytes, const FileWriteOptions& options) {
    FileWriteResult result;
    auto fail = [&](const std::string& why) {
        result.error = "cannot write " + quotedPath(path) + ": " + why;
        return result;
    };
    if (path.empty()) return fail("no file name");
    struct stat st {};
    if (!options.replaceExisting && ::lstat(path.c_str(), &st) == 0) {
        result.nameTaken = true;
        return fail("something is there already");
    }
    if (const std::string why = whyNotReplaceable(path); !why.empty()) return fail(why);

    // A fresh name made exclusively: never an existing file, never through a link.
    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryName(path, attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(std::strerror(errno));

    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok) {
        ok = options.replaceExisting ? std::rename(temporary.c_str(), path.c_str()) == 0
                                     : renameNoReplace(temporary, path);
        savedErrno = errno;
        result.nameTaken = !ok && !options.replaceExisting && savedErrno == EEXIST;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return fail(result.nameTaken ? "something is there already" : std::strerror(savedErrno));
    }
    result.ok = true;
    return result;
}

void setWriteFailureListener(std::function<void(const std::string&)> listener) {
    g_failureListener = std::move(listener);
}

void reportWriteFailure(const std::string& what) {
    if (g_failureListener) g_failureListener(what);
}

}  // namespace engine
