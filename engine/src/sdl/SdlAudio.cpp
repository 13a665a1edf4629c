/*
 * Plays sound files through SDL_mixer and falls back to a silent backend when no audio device
 * opens. Both preload and play reach a file through one cache, which decodes it on first use and
 * keeps the result, failed or not, until shutdown. play then picks an idle channel, sets its
 * volume and starts the sound there. The open_ flag guards the cache and the teardown, so without
 * an open device nothing is decoded or freed.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Window.h"
#include "sdl/QuietLibraries.h"
#include "sdl/StderrCapture.h"

namespace engine {
namespace {

// Enough for the game's overlapping effects (a clear plays several at once).
constexpr int kChannels = 16;

class MixerAudioBackend : public AudioBackend {
public:
    ~MixerAudioBackend() override { shutdown(); }

    // Must succeed before anything can play. A failure undoes its own steps here, because open_
    // stays false and shutdown() then returns at once.
    bool open() {
        quietAudioLibraries();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logWarning("audio", std::string("no audio device, playing silently: ") + SDL_GetError());
            return false;
        }
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            logWarning("audio", std::string("no audio device, playing silently: ") + Mix_GetError());
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(kChannels);
        open_ = true;
        return true;
    }

    // Decodes ahead of time, so that the first play of the file finds it in the cache.
    bool preload(const std::string& path) override { return chunkFor(path) != nullptr; }

    // Returns the mixer channel, or -1 when the file cannot be used or every channel is busy; a
    // playing sound is not cut off to make room.
    int play(const std::string& path, bool loop, float volume) override {
        Mix_Chunk* chunk = chunkFor(path);
        if (!chunk) return -1;
        // Adding 0.5 rounds to the nearest step of SDL_mixer's 0 to 128 range: 0.7 gives 89.6,
        // then 90.1, and is cut to 90.
        const int mixVolume = int(clampVolume(volume) * MIX_MAX_VOLUME + 0.5f);
        // The volume goes on an idle channel before the sound starts, so no sample is mixed at
        // the channel's previous volume.
        const int channel = idleChannel();
        if (channel < 0) return -1;
        Mix_Volume(channel, mixVolume);
        return Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
    }

    // A second call does nothing, so the destructor may follow an explicit shutdown.
    void shutdown() override {
        if (!open_) return;
        open_ = false;
        // Halting comes before freeing, so no channel still reads a chunk that is being released.
        Mix_HaltChannel(-1);
        for (auto& entry : chunks_)
            if (entry.second) Mix_FreeChunk(entry.second);
        chunks_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    // The lower bound matters beyond loudness: Mix_Volume takes a negative value as a query and
    // would leave the channel's old volume in place.
    static float clampVolume(float volume) {
        if (!(volume > 0)) return 0;  // also NaN
        return volume > 1 ? 1 : volume;
    }

    static int idleChannel() {
        for (int channel = 0; channel < kChannels; ++channel)
            if (!Mix_Playing(channel)) return channel;
        return -1;
    }

    // A file that failed is remembered too, so it is reported once and not decoded again.
    Mix_Chunk* chunkFor(const std::string& path) {
        // Mix_LoadWAV converts to the format of the open device, so there is nothing to decode for
        // before open() or after shutdown().
        if (!open_) return nullptr;
        auto found = chunks_.find(path);
        if (found != chunks_.end()) return found->second;
        std::error_code ignored;
        Mix_Chunk* chunk = nullptr;
        if (!std::filesystem::is_regular_file(path, ignored))
            logError("audio", "cannot load '" + path + "': no such file");
        else if (!(chunk = loadQuietly(path)))
            logError("audio", "cannot load '" + path + "': " + Mix_GetError());
        // Stores null for a failure as well; shutdown skips those entries when it frees the
        // chunks.
        chunks_[path] = chunk;
        return chunk;
    }

    // libmpg123 prints notes about a damaged MP3 (an illegal header, a resync) on stderr; they
    // become one log line for the file, and whatever else was printed meanwhile passes through.
    static Mix_Chunk* loadQuietly(const std::string& path) {
        Mix_Chunk* chunk = nullptr;
        const std::string printed = captureStderr([&] { chunk = Mix_LoadWAV(path.c_str()); });
        std::vector<std::string> notes;
        std::string others;
        size_t start = 0;
        while (start < printed.size()) {
            size_t end = printed.find('\n', start);
            // A last line without a newline ends at the end of the text; start then lands past it
            // and the loop stops.
            if (end == std::string::npos) end = printed.size();
            const std::string line = printed.substr(start, end - start);
            start = end + 1;
            if (const auto note = decoderNote(line))
                notes.push_back(*note);
            else if (!line.empty())
                others += line + "\n";
        }
        if (!others.empty()) std::fputs(others.c_str(), stderr);
        if (!notes.empty()) logWarning("audio", "'" + path + "' is damaged; the MP3 decoder says: " + joined(notes));
        return chunk;
    }

    // "Note: Illegal Audio-MPEG-Header …", "Warning: …", "[src/libmpg123/parse.c:…] error: …".
    static std::optional<std::string> decoderNote(const std::string& line) {
        for (const char* prefix : {"Note: ", "Warning: "})
            if (line.rfind(prefix, 0) == 0) return line.substr(std::strlen(prefix));
        // Cuts the source location: "[src/libmpg123/parse.c:10] error: bad" becomes "error: bad".
        // A line without "] " is kept whole.
        if (line.rfind("[", 0) == 0 && line.find("mpg123") != std::string::npos) {
            const size_t close = line.find("] ");
            return close == std::string::npos ? line : line.substr(close + 2);
        }
        return std::nullopt;
    }

    // Shows at most kShown notes and counts the rest: six notes give four, then "; and 2 more".
    // Trailing dots and spaces go first, so that none stands before a semicolon.
    static std::string joined(const std::vector<std::string>& notes) {
        constexpr size_t kShown = 4;
        std::string text;
        for (size_t i = 0; i < notes.size() && i < kShown; ++i) {
            std::string note = notes[i];
            while (!note.empty() && (note.back() == '.' || note.back() == ' ')) note.pop_back();
            text += (i ? "; " : "") + note;
        }
        if (notes.size() > kShown) text += format("; and %zu more", notes.size() - kShown);
        return text;
    }

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace

std::unique_ptr<AudioBackend> Window::createMixerAudioBackend() {
    auto mixer = std::make_unique<MixerAudioBackend>();
    // The rejected mixer is destroyed on return, which is harmless because its open_ is still
    // false.
    if (!mixer->open()) return createSilentAudioBackend();
    return mixer;
}

}  // namespace engine
