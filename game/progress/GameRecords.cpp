/*
 * Saves each game record as its own JSON file and prunes the oldest. A save picks an unused name
 * from the clock, writes and syncs a hidden temporary file, renames it, then deletes from the
 * front of the sorted list. Age is judged by file name alone, so naming, listing and pruning must
 * agree.
 */
#include "game/progress/GameRecords.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path recordsFolder(const std::string& dataDir) { return fs::path(dataDir) / "records"; }

bool writeWhole(const fs::path& path, const std::string& text) {
    // O_EXCL refuses an existing file, which is why the caller removes a leftover temporary first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < text.size()) {
        // A write may take fewer bytes than offered, so the loop carries on from where it stopped.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool ok = written == text.size() && ::fsync(fd) == 0;
    // Close comes first in the test so the descriptor is released even when writing failed.
    return ::close(fd) == 0 && ok;
}

// Millisecond names sort by time; a name already taken gets a suffix.
fs::path freeName(const fs::path& folder, const model::Record& record) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    char stem[64];
    // Zero padding to 14 digits makes text order match number order: 1700000000000 becomes
    // 01700000000000.
    std::snprintf(stem, sizeof stem, "%014lld-%s", static_cast<long long>(ms), model::modeName(record.mode).c_str());
    fs::path path = folder / (std::string(stem) + ".json");
    std::error_code ec;
    for (int n = 1; fs::exists(path, ec) && n < 1000; ++n) path = folder / (std::string(stem) + "-" + std::to_string(n) + ".json");
    return path;
}

}  // namespace

std::vector<std::string> listGameRecords(const std::string& dataDir) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder sets ec and yields no entries, so the list is empty.
    for (const auto& entry : fs::directory_iterator(recordsFolder(dataDir), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.size() > 5 && name.front() != '.' && name.ends_with(".json"))
            names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool saveGameRecord(const std::string& dataDir, const model::Record& record, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (dataDir.empty()) return fail("no data folder");
    const fs::path folder = recordsFolder(dataDir);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        // A second look accepts a folder that something else made in between. Only one level is
        // created, so dataDir itself must exist.
        if (::mkdir(folder.c_str(), 0700) != 0 && !fs::is_directory(folder, ec))
            return fail("cannot make " + folder.string());
    }
    const fs::path path = freeName(folder, record);
    const fs::path temporary = folder / ("." + path.filename().string() + ".tmp");
    fs::remove(temporary, ec);
    if (!writeWhole(temporary, model::writeRecord(record))) {
        fs::remove(temporary, ec);
        return fail("cannot write " + temporary.string());
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        fs::remove(temporary, ec);
        return fail("cannot rename " + temporary.string());
    }
    std::vector<std::string> kept = listGameRecords(dataDir);
    // Adding on the left avoids unsigned wrap-around when fewer than 50 exist: 53 files lose the
    // first three, 50 lose none.
    for (size_t i = 0; i + kKeptGameRecords < kept.size(); ++i) fs::remove(kept[i], ec);
    return true;
}
