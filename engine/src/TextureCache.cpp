#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "sdl/SdlImage.h"

namespace engine {
namespace {

struct LoadJob {
    std::string name;  // as the caller gave it, for the log line
    std::string path;
    std::function<void(Texture2D*)> callback;
    bool alreadyCached = false;
};

struct LoadResult {
    LoadJob job;
    Image image;
    bool decoded = false;
    std::string error;
};

// Outlives every cache: the page sets it once at start, before anything loads.
bool g_loaderThread = true;

std::unique_ptr<TextureCache>& instanceSlot() {
    static std::unique_ptr<TextureCache> instance;
    return instance;
}

}  // namespace

struct TextureCache::Impl {
    std::map<std::string, RefPtr<Texture2D>> textures;  // by resolved path; main thread only

    // Loader thread state.
    std::mutex mutex;
    std::condition_variable wake;  // the loader waits for jobs
    std::condition_variable idle;  // waitForPendingLoads waits for hand-overs
    std::deque<LoadJob> jobs;
    uint64_t started = 0;
    uint64_t handedOver = 0;
    bool stopping = false;
    std::thread loader;
    Director* syncedDirector = nullptr;
    const bool threaded = g_loaderThread;

    // Work queued on the main thread checks this before touching the cache, which may have been
    // reset since the work was queued.
    std::shared_ptr<Impl*> token = std::make_shared<Impl*>(this);

    // Headless frames wait for the loads started before them, so a script sees the same frames
    // every run; a window keeps drawing while the loader works. Registered again if the Director
    // was replaced; a sync left behind by a reset cache finds its token gone and does nothing.
    void registerFrameSync(Director* director) {
        if (syncedDirector == director) return;
        syncedDirector = director;
        std::weak_ptr<Impl*> weak = token;
        director->addFrameSync([weak] {
            auto alive = weak.lock();
            Director* current = Director::getInstanceIfExists();
            if (!alive || !current) return;
            // Without a loader thread every frame decodes what was asked before it.
            if (!(*alive)->threaded || !current->isRasterizingEveryFrame()) (*alive)->waitForHandOvers();
        });
    }

    void waitForHandOvers() {
        if (!threaded) {
            decodeQueuedJobs();
            return;
        }
        std::unique_lock lock(mutex);
        const uint64_t target = started;
        idle.wait(lock, [&] { return stopping || handedOver >= target; });
    }

    void ensureLoaderRunning() {
        if (!loader.joinable()) loader = std::thread([this] { runLoader(); });
    }

    void runLoader() {
        for (;;) {
            LoadJob job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                if (stopping) break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            decodeAndHandOver(std::move(job));
            {
                std::lock_guard lock(mutex);
                ++handedOver;
            }
            idle.notify_all();
        }
        releaseDecoderThreadState();
    }

    void decodeAndHandOver(LoadJob job) {
        auto result = std::make_shared<LoadResult>();
        result->job = std::move(job);
        if (!result->job.alreadyCached)
            result->decoded = tryDecodeImageFile(result->job.path, result->image, &result->error);
        std::weak_ptr<Impl*> weak = token;
        // The result moves into the work so its callback is destroyed on the main thread.
        // Never creates a director from the loader thread; without one there is nobody to deliver to.
        if (Director* director = Director::getInstanceIfExists()) {
            director->performInMainThread([weak, result = std::move(result)] {
                if (auto alive = weak.lock()) (*alive)->deliver(*result);
            });
        }
    }

    // The same hand-over as the loader thread's, at the start of a frame: the callbacks still
    // come no earlier than the next frame after the load was asked for.
    void decodeQueuedJobs() {
        std::deque<LoadJob> due;
        due.swap(jobs);
        for (LoadJob& job : due) {
            decodeAndHandOver(std::move(job));
            ++handedOver;
        }
    }

    void stopLoader() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            jobs.clear();
        }
        wake.notify_all();
        if (loader.joinable()) loader.join();
        idle.notify_all();
    }

    Texture2D* cached(const std::string& path) const {
        auto it = textures.find(path);
        return it == textures.end() ? nullptr : it->second.get();
    }

    Texture2D* insert(const std::string& path, Image image) {
        Texture2D* texture = Texture2D::createWithImage(std::move(image));
        if (texture) {
            texture->setSourceFile(path);
            textures[path] = RefPtr<Texture2D>(texture);
        }
        return texture;
    }

    void deliver(LoadResult& result) {
        // A synchronous load may have cached the file since this one was queued.
        Texture2D* texture = cached(result.job.path);
        if (!texture && result.decoded) texture = insert(result.job.path, std::move(result.image));
        // Cached when asked but removed since: load it here rather than fail.
        if (!texture && result.job.alreadyCached)
            texture = loadNow(result.job.name, result.job.path);
        else if (!texture)
            logError("texture", "cannot load '" + result.job.name + "': " +
                                    (result.error.empty() ? "cannot make a texture from it" : result.error));
        if (result.job.callback) result.job.callback(texture);
    }

    Texture2D* loadNow(const std::string& name, const std::string& path) {
        if (Texture2D* texture = cached(path)) return texture;
        Image image;
        std::string why;
        if (!tryDecodeImageFile(path, image, &why)) {
            logError("texture", "cannot load '" + name + "': " + why);
            return nullptr;
        }
        return insert(path, std::move(image));
    }
};

TextureCache* TextureCache::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_unique<TextureCache>();
    return slot.get();
}

void TextureCache::reset() { instanceSlot().reset(); }

TextureCache::TextureCache() : impl_(std::make_unique<Impl>()) {}

TextureCache::~TextureCache() {
    impl_->stopLoader();
    impl_->textures.clear();
}

static std::string resolvePath(const std::string& file) { return FileUtils::getInstance()->fullPathForFilename(file); }

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) {
        logError("texture", "cannot load an image without a name");
        return nullptr;
    }
    return impl_->loadNow(file, resolvePath(file));
}

void TextureCache::addImageAsync(const std::string& file, std::function<void(Texture2D*)> callback) {
    Director* director = Director::getInstance();  // made here, on the main thread, never by the loader
    impl_->registerFrameSync(director);
    LoadJob job;
    job.name = file;
    job.path = resolvePath(file);
    job.callback = std::move(callback);
    job.alreadyCached = impl_->cached(job.path) != nullptr;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->jobs.push_back(std::move(job));
        ++impl_->started;
    }
    if (!impl_->threaded) return;
    impl_->ensureLoaderRunning();
    impl_->wake.notify_one();
}

void TextureCache::setLoaderThreadEnabled(bool enabled) { g_loaderThread = enabled; }

void TextureCache::waitForPendingLoads() { impl_->waitForHandOvers(); }

Texture2D* TextureCache::getTextureForKey(const std::string& file) const { return impl_->cached(resolvePath(file)); }

void TextureCache::removeAllTextures() { impl_->textures.clear(); }

}  // namespace engine
