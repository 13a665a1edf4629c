#pragma once
// Where assets are read from and where the game may write.
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    static void reset();

    /// The folder asset names are relative to.
    void setAssetsRoot(const std::string& dir);
    const std::string& getAssetsRoot() const { return assetsRoot_; }
    /// An asset name → a path: absolute names pass unchanged, others are joined to the root.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& nameOrPath) const;
    /// Nothing, with one log line, when the file cannot be read or is larger than `maxBytes`.
    std::optional<std::string> readText(const std::string& nameOrPath, size_t maxBytes = kNoLimit) const;
    std::optional<std::vector<unsigned char>> readBytes(const std::string& nameOrPath, size_t maxBytes = kNoLimit) const;
    static constexpr size_t kNoLimit = static_cast<size_t>(-1);

    /// The writable data directory (store, screenshots, analytics), created 0700 on demand.
    /// Default: $XDG_DATA_HOME/tallowbrine, else ~/.local/share/tallowbrine.
    void setWritablePath(const std::string& dir);
    /// With a trailing '/'.
    std::string getWritablePath() const;
    /// Creates a directory (and parents) with mode 0700; true when it exists afterwards.
    static bool createDirectory(const std::string& dir);

private:
    std::string assetsRoot_ = "assets";
    std::string writablePath_;
};

}  // namespace engine
