// Replays of a 150-move record per second on one core: the scores service verifies each
// submitted game this way. The record comes from the plain player, its effects drawing between
// deals as a clear's trails do; a second case skips many more draws, as heavy effects would.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "game/model/PlainPlayer.h"
#include "game/model/Replay.h"

namespace {

std::string movesRecord(int drawsPerLine) {
    model::PlayerOptions options;
    options.drawsPerLine = drawsPerLine;
    options.hintChance = 0.02;
    // The first seed whose game uses all its moves.
    for (uint32_t seed = 1; seed < 10000; ++seed) {
        const model::Record record = model::playGame(model::kModeMoves, seed, seed, options);
        int moves = 0;
        for (const model::Event& e : record.events) moves += e.kind == model::EventKind::Place || e.kind == model::EventKind::Tap;
        if (moves == model::kMovesLimit) return model::writeRecord(record);
    }
    std::abort();
}

void replay(benchmark::State& state, const std::string& json) {
    int64_t score = 0;
    for (auto _ : state) {
        const model::ReplayResult result = model::replayRecord(json);
        if (!result.consistent) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        score += result.score;
        benchmark::DoNotOptimize(score);
    }
    state.counters["replays/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(json.size());
}

void BM_ReplayMovesRecord(benchmark::State& state) {
    static const std::string json = movesRecord(3);
    replay(state, json);
}
BENCHMARK(BM_ReplayMovesRecord)->Unit(benchmark::kMicrosecond);

void BM_ReplayMovesRecordHeavyEffects(benchmark::State& state) {
    static const std::string json = movesRecord(400);
    replay(state, json);
}
BENCHMARK(BM_ReplayMovesRecordHeavyEffects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
