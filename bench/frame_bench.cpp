// The play scene's frame during a four-line clear, at the peak of its effects: updating and
// building the draw list; drawing it in full with the software renderer; the same triangles
// submitted straight to SDL; and the same clear after a thousand clears in one endless game.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Scheduler.h"
#include "engine/Renderer.h"
#include "frame_setup.h"
#include "game/play/GameScene.h"
#include "sdl_submit.h"
#include "tools/autoplay/HeadlessGame.h"

namespace {

using Clock = std::chrono::steady_clock;

autoplay::HeadlessGame* g_game = nullptr;

engine::HeadlessLoop& loop() { return g_game->loop(); }
engine::Director* director() { return engine::Director::getInstance(); }

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A fresh four-line game, placed, and run to the first frame of the peak. Empty when it worked.
std::string reachPeak(int extraFrames = 0) {
    GameScene* scene = bench::startFourLineGame(loop());
    if (!scene) return "cannot start the four-line game";
    if (!bench::placeFourLinePiece(loop(), *scene)) return "the placement did not clear four lines";
    // The release frame was the first after the placement.
    loop().runFrames(bench::kPeakFirstFrame - 1 + extraFrames);
    return {};
}

void BM_FourLineClearFrame(benchmark::State& state) {
    int inWindow = bench::kPeakFrames;
    size_t drawCalls = 0, nodes = 0, triangles = 0;
    for (auto _ : state) {
        if (inWindow == bench::kPeakFrames) {
            state.PauseTiming();
            if (const std::string why = reachPeak(); !why.empty()) {
                state.SkipWithError(why.c_str());
                return;
            }
            inWindow = 0;
            state.ResumeTiming();
        }
        loop().stepFrame();
        ++inWindow;
        drawCalls = std::max(drawCalls, director()->getRenderer()->getDrawCalls());
        if (inWindow == bench::kPeakFrames / 2) {
            nodes = bench::runningSceneNodes();
            triangles = director()->getRenderer()->drawList().indices().size() / 3;
        }
    }
    state.counters["draw_calls"] = double(drawCalls);
    state.counters["nodes"] = double(nodes);
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_FourLineClearFrame)->Unit(benchmark::kMicrosecond);

// Mid-peak, frozen: what is drawn does not change between iterations.
std::string freezeAtMidPeak() { return reachPeak(bench::kPeakFrames / 2); }

void BM_FourLineClearRasterize(benchmark::State& state) {
    if (const std::string why = freezeAtMidPeak(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        if (!director()->rasterize()) {
            state.SkipWithError("no render backend");
            return;
        }
    }
    state.counters["draw_calls"] = double(director()->getRenderer()->getDrawCalls());
    state.counters["triangles"] = double(director()->getRenderer()->drawList().indices().size() / 3);
}
BENCHMARK(BM_FourLineClearRasterize)->Unit(benchmark::kMillisecond);

void BM_FourLineClearSdlSubmit(benchmark::State& state) {
    if (const std::string why = freezeAtMidPeak(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    director()->rasterize();  // leaves this frame's list in the renderer
    const engine::RenderView* view = director()->getOpenGLView();
    std::string why;
    const engine::DrawList copy = director()->getRenderer()->drawList();
    std::unique_ptr<bench::SdlSubmitter> sdl = bench::SdlSubmitter::create(copy, view->getFrameSize(), view->getScale(), &why);
    if (!sdl) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(sdl->submit());

    // The two paths side by side, alternating so that both see the same machine.
    constexpr int kRounds = 20;
    double engineMs = 0, sdlMs = 0;
    for (int i = 0; i < kRounds; ++i) {
        auto start = Clock::now();
        director()->rasterize();
        engineMs += millisSince(start);
        start = Clock::now();
        sdl->submit();
        sdlMs += millisSince(start);
    }
    state.counters["rasterize_vs_sdl"] = engineMs / sdlMs;
    state.counters["draw_calls"] = double(copy.drawCallCount());
    state.counters["triangles"] = double(sdl->triangleCount());
}
BENCHMARK(BM_FourLineClearSdlSubmit)->Unit(benchmark::kMillisecond);

struct PeakFigures {
    double frameMs = 0;  // median over the measured clears of each clear's mean peak frame
    size_t nodes = 0;
    size_t triangles = 0;
};

// `clears` four-line tap clears, each left to finish before the next.
PeakFigures measuredClears(GameScene& scene, int clears, std::string& why) {
    PeakFigures figures;
    std::vector<double> means;
    for (int i = 0; i < clears; ++i) {
        bench::settle(loop(), scene);
        if (!bench::armFourLineTap(scene) || !bench::tapCentre(loop(), scene)) {
            why = "a measured tap did not clear four lines";
            return figures;
        }
        loop().runFrames(bench::kPeakFirstFrame - 1);
        const auto start = Clock::now();
        loop().runFrames(bench::kPeakFrames);
        means.push_back(millisSince(start) / bench::kPeakFrames);
        figures.nodes = bench::runningSceneNodes();
        figures.triangles = director()->getRenderer()->drawList().indices().size() / 3;
        loop().runSeconds(3.0);  // every trail, ring and burst of this clear is over
    }
    std::nth_element(means.begin(), means.begin() + means.size() / 2, means.end());
    figures.frameMs = means[means.size() / 2];
    return figures;
}

// What the engine holds for a scene at rest; all of it must stay flat over a long game.
struct Held {
    size_t nodes, updates, timerTargets, listeners;
    static Held now() {
        engine::Director* d = director();
        return {bench::runningSceneNodes(), d->getScheduler()->getUpdateCount(), d->getScheduler()->getTargetCount(),
                d->getEventDispatcher()->getListenerCount()};
    }
};

void BM_EndlessAfter1000Clears(benchmark::State& state) {
    constexpr int kMeasured = 31;
    constexpr int kClears = 1000;
    constexpr int kBetweenClears = 18;  // 0.3 s: several clears' effects overlap, as in fast play
    for (auto _ : state) {
        // The clears come from taps on the centre of a board set up again after each one.
        GameScene* scene = bench::startEmptyGame(loop());
        if (!scene) {
            state.SkipWithError("cannot start the endless game");
            return;
        }
        std::string why;

        const PeakFigures first = measuredClears(*scene, kMeasured, why);
        const Held heldFirst = Held::now();
        for (int i = 0; i < kClears && why.empty(); ++i) {
            if (!bench::armFourLineTap(*scene) || !bench::tapCentre(loop(), *scene)) why = "a tap did not clear";
            loop().runFrames(kBetweenClears);
            bench::settle(loop(), *scene);
        }
        loop().runSeconds(3.0);
        const PeakFigures after = why.empty() ? measuredClears(*scene, kMeasured, why) : PeakFigures{};
        const Held heldAfter = Held::now();
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(after.frameMs / 1000.0);
        state.counters["first_frame_us"] = first.frameMs * 1000.0;
        state.counters["after_frame_us"] = after.frameMs * 1000.0;
        state.counters["ratio"] = after.frameMs / first.frameMs;
        state.counters["peak_nodes_first"] = double(first.nodes);
        state.counters["peak_nodes_after"] = double(after.nodes);
        state.counters["peak_triangles_first"] = double(first.triangles);
        state.counters["peak_triangles_after"] = double(after.triangles);
        state.counters["nodes_first"] = double(heldFirst.nodes);
        state.counters["nodes_after"] = double(heldAfter.nodes);
        state.counters["updates_first"] = double(heldFirst.updates);
        state.counters["updates_after"] = double(heldAfter.updates);
        state.counters["timer_targets_first"] = double(heldFirst.timerTargets);
        state.counters["timer_targets_after"] = double(heldAfter.timerTargets);
        state.counters["listeners_first"] = double(heldFirst.listeners);
        state.counters["listeners_after"] = double(heldAfter.listeners);
    }
}
BENCHMARK(BM_EndlessAfter1000Clears)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);

}  // namespace

// --capture-peak=FILE: a picture of the measured frame instead of the benchmarks.
int capturePeak(const std::string& file) {
    if (const std::string why = freezeAtMidPeak(); !why.empty()) {
        std::fprintf(stderr, "bench_frame: %s\n", why.c_str());
        return 1;
    }
    bool written = false;
    director()->captureScreen(file, [&](bool ok, const std::string&) { written = ok; });
    for (int i = 0; i < 2 && !written; ++i) loop().stepFrame();
    std::printf("%s %s\n", written ? "wrote" : "could not write", file.c_str());
    return written ? 0 : 1;
}

int main(int argc, char** argv) {
    const std::string captureFlag = "--capture-peak=";
    std::string captureFile;
    if (argc > 1 && std::string(argv[1]).rfind(captureFlag, 0) == 0) captureFile = argv[1] + captureFlag.size();
    if (captureFile.empty()) {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    }
    int code = 0;
    {
        autoplay::HeadlessGame game;
        if (!game.launchToHome()) {
            std::fprintf(stderr, "bench_frame: %s\n", game.error().c_str());
            return 2;
        }
        g_game = &game;
        if (captureFile.empty())
            benchmark::RunSpecifiedBenchmarks();
        else
            code = capturePeak(captureFile);
        g_game = nullptr;
    }
    if (captureFile.empty()) benchmark::Shutdown();
    return code;
}
