#pragma once
// Things that sit where a file should be written and are not regular files: a FIFO, a folder, a
// socket and, as root, a device node of our own. Each output must refuse them and leave them as
// they were.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace testsupport {

/// What is planted at the name, and its type, which must still be there afterwards.
struct Planted {
    const char* what;
    std::function<bool(const std::filesystem::path&)> make;
    std::filesystem::file_type type;
};

inline std::vector<Planted> thingsThatAreNotFiles() {
    namespace fs = std::filesystem;
    std::vector<Planted> planted = {
        {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, fs::file_type::fifo},
        {"a folder", [](const fs::path& p) { return fs::create_directory(p); }, fs::file_type::directory},
        {"a socket",
         [](const fs::path& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
             const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         },
         fs::file_type::socket},
    };
    // A device node of our own (the null device's numbers), never the system's: only root makes one.
    if (::geteuid() == 0)
        planted.push_back({"a character device",
                           [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
                           fs::file_type::character});
    return planted;
}

}  // namespace testsupport
