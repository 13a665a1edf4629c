#include "engine/Audio.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace engine {
namespace {

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class SilentAudioBackend : public AudioBackend {
public:
    bool preload(const std::string& path) override { return isRegularFile(path); }
    int play(const std::string& path, bool, float) override {
        return isRegularFile(path) ? nextId_++ : AudioEngine::kInvalidId;
    }
    void shutdown() override {}

private:
    int nextId_ = 0;
};

struct AudioState {
    // Shared so that a backend replaced from an observer is not destroyed while it plays.
    std::shared_ptr<AudioBackend> backend;
    std::vector<std::string> playedFiles;
    std::function<void(const std::string&)> playObserver;
};

AudioState& state() {
    static AudioState s;
    return s;
}

std::shared_ptr<AudioBackend> currentBackend() {
    AudioState& s = state();
    if (!s.backend) s.backend = createSilentAudioBackend();
    return s.backend;
}

}  // namespace

std::unique_ptr<AudioBackend> createSilentAudioBackend() { return std::make_unique<SilentAudioBackend>(); }

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) { state().backend = std::move(backend); }

AudioBackend* AudioEngine::getBackend() { return currentBackend().get(); }

void AudioEngine::preload(const std::string& file, std::function<void(bool)> callback) {
    bool ok = false;
    if (file.empty()) {
        logWarning("audio", "preload with an empty file name ignored");
    } else {
        const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
        ok = currentBackend()->preload(path);
        if (!ok) logWarning("audio", "cannot load '" + path + "'");
    }
    if (callback) callback(ok);
}

int AudioEngine::play2d(const std::string& file, bool loop, float volume) {
    if (file.empty()) {
        logWarning("audio", "play2d with an empty file name ignored");
        return kInvalidId;
    }
    AudioState& s = state();
    // A game left running plays sounds for hours; the record keeps the recent ones only.
    if (s.playedFiles.size() >= 2 * kPlayedFilesKept)
        s.playedFiles.erase(s.playedFiles.begin(), s.playedFiles.end() - kPlayedFilesKept);
    s.playedFiles.push_back(file);
    if (auto observer = s.playObserver) observer(file);
    // A NaN volume would reach the mixer as garbage; silence is the safe reading of it.
    const float safeVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    return currentBackend()->play(path, loop, safeVolume);
}

void AudioEngine::end() {
    AudioState& s = state();
    if (s.backend) s.backend->shutdown();
    // The next use starts from a fresh silent backend rather than a shut-down one.
    s.backend.reset();
}

const std::vector<std::string>& AudioEngine::getPlayedFiles() { return state().playedFiles; }

void AudioEngine::clearPlayedFiles() { state().playedFiles.clear(); }

void AudioEngine::setPlayObserver(std::function<void(const std::string&)> observer) {
    state().playObserver = std::move(observer);
}

void AudioEngine::reset() {
    end();
    state() = AudioState{};
}

}  // namespace engine
