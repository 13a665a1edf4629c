#pragma once
// Short sound effects. SDL2_mixer in the desktop window; headless (and --mute) nothing is decoded
// but ids are still answered for existing files and every request is recorded.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool preload(const std::string& path) = 0;
    /// An id ≥ 0, or −1 when nothing could start.
    virtual int play(const std::string& path, bool loop, float volume) = 0;
    virtual void shutdown() = 0;
};

class AudioEngine {
public:
    static constexpr int kInvalidId = -1;
    /// Installs the backend (default: the silent one, created on first use).
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend* getBackend();
    /// Resolves the asset name and loads it ahead of use; the callback gets success.
    static void preload(const std::string& file, std::function<void(bool)> callback = nullptr);
    /// Plays once (or looping) at volume 0..1; returns the id or −1.
    static int play2d(const std::string& file, bool loop = false, float volume = 1.0f);
    /// Shuts the backend down; a later call starts on a fresh silent backend.
    static void end();
    /// The record keeps at least this many of the latest requests (and at most twice as many).
    static constexpr size_t kPlayedFilesKept = 4096;
    /// Every file asked to play since start (or the last clear), as given, up to the most recent
    /// kPlayedFilesKept..2×kPlayedFilesKept.
    static const std::vector<std::string>& getPlayedFiles();
    static void clearPlayedFiles();
    /// Observer for the driver's trace.
    static void setPlayObserver(std::function<void(const std::string&)> observer);
    /// end(), then forgets the played files and the observer (tests).
    static void reset();
};

/// Plays nothing; ids for files that exist, −1 otherwise.
std::unique_ptr<AudioBackend> createSilentAudioBackend();

}  // namespace engine
