// The store file is whatever the disk hands back after a crash or damage. Opening it on any bytes
// must give a store that keeps what is written and flushed, and a file that was set aside must
// still hold the bytes it had.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzSupport.h"
#include "engine/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

fs::path g_dir;
std::vector<std::string> g_errors;

// tmpfs when there is one: every flush syncs, and a disk would make each run cost milliseconds.
fs::path makeScratchDir() {
    const char* bases[] = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
    for (const char* base : bases) {
        if (!base || ::access(base, W_OK) != 0) continue;
        std::string pattern = std::string(base) + "/tallowbrine-store-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data())) return pattern;
    }
    std::abort();
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool logged(const std::string& words) {
    for (const std::string& e : g_errors)
        if (e.find(words) != std::string::npos) return true;
    return false;
}

// The copy the store set aside, if it set one aside.
std::optional<fs::path> keptCopy() {
    for (const auto& entry : fs::directory_iterator(g_dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("store.sqlite.corrupt-", 0) == 0 && name.find("-journal") == std::string::npos)
            return entry.path();
    }
    return std::nullopt;
}

void writeGameKeys(engine::KeyValueStore& store) {
    store.setIntegerForKey("coins", 1234);
    store.setBoolForKey("tutorial_completed", true);
    store.setStringForKey("endless_progress", "{\"cells\":[],\"options\":[]}");
    store.deleteValueForKey("session_count");
    store.flush();
}

bool holdsGameKeys(const engine::KeyValueStore& store) {
    return store.getIntegerForKey("coins", 0) == 1234 && store.getBoolForKey("tutorial_completed", false) &&
           store.getStringForKey("endless_progress", "") == "{\"cells\":[],\"options\":[]}" &&
           store.getIntegerForKey("session_count", -7) == -7;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_dir = makeScratchDir();
    // Every fork-mode job is a process of its own; none may leave its folder behind.
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(g_dir, ignored);
    });
    engine::setLogSink([](engine::LogLevel level, const std::string&, const std::string& message) {
        if (level == engine::LogLevel::Error) g_errors.push_back(message);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const auto& entry : fs::directory_iterator(g_dir)) fs::remove_all(entry.path());
    g_errors.clear();
    const fs::path path = g_dir / "store.sqlite";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary) << bytes;

    bool inMemory = false;
    {
        engine::KeyValueStore store(path.string());
        inMemory = logged("in memory only");
        // Reads of whatever the file holds answer something; their values are not promised.
        (void)store.getIntegerForKey("coins", 1000);
        (void)store.getBoolForKey("tutorial_completed", false);
        (void)store.getStringForKey("endless_progress", "");
        (void)store.allValues();
        const size_t errorsBeforeWrites = g_errors.size();
        writeGameKeys(store);
        if (g_errors.size() == errorsBeforeWrites)
            fuzz::require(holdsGameKeys(store), "a store reads back what it was just given");
    }
    if (const auto kept = keptCopy())
        fuzz::require(readFile(*kept) == bytes, "a file set aside keeps its bytes");
    else
        fuzz::require(!logged("kept as"), "a file said to be kept exists");
    if (inMemory || !g_errors.empty()) return 0;

    engine::KeyValueStore reopened(path.string());
    fuzz::require(g_errors.empty(), "a store this program wrote opens cleanly");
    fuzz::require(holdsGameKeys(reopened), "flushed values survive closing");
    return 0;
}
