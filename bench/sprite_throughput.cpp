// Sprites a second in a real window: N sprites of the one atlas, each turning and tinted, drawn
// through the engine's whole path (actions, draw list, the window's backend: OpenGL ES 2, or
// SDL's renderer with TALLOWBRINE_RENDERER=sdl). Prints the mean frame time; run it under Xvfb
// for the figure we compare against.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Window.h"
#include "SpriteScene.h"

namespace {

constexpr int kWarmUpFrames = 30;
constexpr int kDefaultFrames = 300;

struct Args {
    std::vector<int> counts{2000, 200};
    int frameCount = kDefaultFrames;
    std::string assets = TALLOWBRINE_ASSETS_DIR;
    std::vector<std::string> frames = bench::kIconFrames;
};

bool parseArgs(int argc, char** argv, Args& args) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            args.frameCount = std::atoi(argv[++i]);
        } else if (arg == "--assets" && i + 1 < argc) {
            args.assets = argv[++i];
        } else if (arg == "--frame" && i + 1 < argc) {
            args.frames.assign(1, argv[++i]);
        } else if (std::atoi(arg.c_str()) > 0) {
            counts.push_back(std::atoi(arg.c_str()));
        } else {
            return false;
        }
    }
    if (!counts.empty()) args.counts = counts;
    return args.frameCount > 0;
}

// CPU-seconds this process has used, every thread (the driver's too), from /proc as the LOVE
// program reads it, so both are counted alike.
double processCpuSeconds() {
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    if (!file) return 0;
    char text[1024] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = '\0';
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    const char* rest = std::strrchr(text, ')');
    unsigned long long utime = 0, stime = 0;
    if (!rest || std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return 0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

struct Timing {
    double ms = 0, cpuMs = 0;
};

// Mean milliseconds a frame: events, update, draw list, submission and present; and the CPU
// time they took, which a busy machine disturbs less than the wall clock.
Timing timeFrames(engine::Window& window, int frames) {
    engine::Director* director = engine::Director::getInstance();
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        window.pollEvents();
        director->mainLoop(dt);
    }
    const double cpuStart = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        window.pollEvents();
        director->mainLoop(dt);
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return {spent.count() / frames, (processCpuSeconds() - cpuStart) * 1000 / frames};
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parseArgs(argc, argv, args)) {
        std::fprintf(stderr, "usage: sprite_throughput [--frames N] [--frame NAME] [--assets DIR] [COUNT...]\n");
        return 2;
    }
    engine::Window::Options options;
    options.framePixels = {720, 1280};
    options.title = "sprite throughput";
    options.vsync = false;  // measures drawing, not the display's refresh
    std::string why;
    std::unique_ptr<engine::Window> window = engine::Window::create(options, &why);
    if (!window) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    engine::FileUtils::getInstance()->setAssetsRoot(args.assets);
    engine::Random::seed(7);
    engine::Director* director = engine::Director::getInstance();
    engine::RenderView* view = engine::RenderView::create("sprite throughput", options.framePixels);
    view->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::FixedWidth);
    director->setOpenGLView(view);
    director->setContentScaleFactor(2.0f);
    director->setRenderBackend(window->getBackend());
    director->setRasterizeEveryFrame(true);
    if (!engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pListFiles/game-assets-1.plist")) {
        std::fprintf(stderr, "cannot load the atlas from %s\n", args.assets.c_str());
        return 2;
    }

    int code = 0;
    for (int count : args.counts) {
        engine::Scene* scene = bench::turningSprites(count, director->getVisibleSize(), args.frames);
        if (!scene) {
            std::fprintf(stderr, "a frame of the atlas is missing\n");
            code = 2;
            break;
        }
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        const Timing t = timeFrames(*window, args.frameCount);
        std::printf("%d sprites: %.3f ms a frame (mean of %d), %zu draw calls, %.2f CPU-ms a frame\n", count, t.ms,
                    args.frameCount, director->getRenderer()->getDrawCalls(), t.cpuMs);
        std::fflush(stdout);
    }
    // The window's backend goes before the director that draws through it.
    window.reset();
    engine::TextureCache::reset();
    engine::Director::reset();
    return code;
}
