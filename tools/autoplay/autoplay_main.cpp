// The soak: the bot plays the whole game headless for many thousand moves over many seeds, then
// the store is read back and memory early and late in the run is compared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "tools/autoplay/Bot.h"
#include "tools/autoplay/HeadlessGame.h"
#include "tools/autoplay/MemoryProbe.h"
#include "tools/autoplay/RecordCheck.h"
#include "tools/autoplay/SceneQueries.h"
#include "tools/autoplay/StoreCheck.h"

namespace {

// Settings with their defaults; parseArgs overwrites only what the command line names, so a bare
// run makes 20000 moves with seed 1.
struct Args {
    uint64_t moves = 20000;
    uint32_t seed = 1;
    std::string dataDir;
    // Counted from 1; 0 means that no picture is taken.
    uint64_t captureAt = 0;
    std::string captureFile;
    // Moves at the start and at the end whose memory is compared.
    uint64_t window = 1000;
    bool verbose = false;
    bool forgetSounds = false;
};

// Each option that takes a value matches only when enough arguments follow it, so a trailing
// "--moves" falls through to the last branch and is refused like an unknown word. Text that is no
// number parses as 0, which the final test turns down for moves and window.
bool parseArgs(int argc, char** argv, Args& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--moves" && hasValue) {
            args.moves = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--seed" && hasValue) {
            args.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--data-dir" && hasValue) {
            args.dataDir = argv[++i];
        } else if (arg == "--window" && hasValue) {
            args.window = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--forget-sounds") {
            args.forgetSounds = true;
        } else if (arg == "--verbose") {
            args.verbose = true;
        } else if (arg == "--capture" && i + 2 < argc) {
            args.captureAt = std::strtoull(argv[++i], nullptr, 10);
            args.captureFile = argv[++i];
        } else {
            return false;
        }
    }
    return args.moves > 0 && args.window > 0;
}

// Waits for a board in the middle of play (no popup, pieces idle), then writes the picture.
void captureMidGame(engine::HeadlessLoop& loop, const std::string& file) {
    // The wait ends once a play scene runs with no visible node named "continue", or after 600
    // frames, ten seconds at 60 a second. The picture is asked for either way.
    for (int i = 0; i < 600 && !(autoplay::runningGameScene() && !autoplay::findVisibleByName("continue")); ++i)
        loop.stepFrame();
    bool done = false;
    engine::Director::getInstance()->captureScreen(file, [&](bool ok, const std::string& path) {
        std::printf("capture %s: %s\n", ok ? "written" : "FAILED", path.c_str());
        done = true;
    });
    // Frames are stepped because the capture may need one to be drawn before it calls back; three
    // bound the wait.
    for (int i = 0; i < 3 && !done; ++i) loop.stepFrame();
}

}  // namespace

// Returns 0 when the soak passes, 1 when it ran and failed, 2 when it could not start (bad
// arguments or a failed launch).
int main(int argc, char** argv) {
    Args args;
    if (!parseArgs(argc, argv, args)) {
        std::fprintf(stderr,
                     "usage: autoplay_soak [--moves N] [--seed S] [--data-dir DIR] [--window N] "
                     "[--capture MOVE FILE] [--verbose] [--forget-sounds]\n");
        return 2;
    }
    uint64_t logLines = 0;
    // The sink counts into a local of main, so it is taken off again before main returns.
    engine::setLogSink([&](engine::LogLevel, const std::string& module, const std::string& message) {
        ++logLines;
        std::fprintf(stderr, "[%s] %s\n", module.c_str(), message.c_str());
    });

    autoplay::GameOptions options;
    options.seed = args.seed;
    options.dataDir = args.dataDir;
    autoplay::HeadlessGame game(options);
    if (!game.launchToHome()) {
        std::fprintf(stderr, "autoplay: %s\n", game.error().c_str());
        return 2;
    }
    autoplay::BotOptions botOptions;
    botOptions.seed = args.seed;
    // Spaces the bases of neighbouring seeds 100000 apart: seed 1 gives 100001, seed 2 gives
    // 200001. The product is unsigned 32-bit and wraps for large seeds.
    botOptions.gameSeedBase = args.seed * 100000u + 1;
    autoplay::Bot bot(game.loop(), botOptions);
    // Every game's record is replayed on the plain model and must give what the scene showed.
    uint64_t recordsReplayed = 0;
    std::vector<std::string> recordProblems;
    bot.setGameEndObserver([&](const autoplay::GameRecord& record) {
        if (args.verbose)
            std::printf("game over: mode %d after %d moves, score %d, \"%s\"\n", record.mode, record.moves,
                        record.score, record.reason.c_str());
        const GameScene* scene = autoplay::runningGameScene();
        if (!scene) return;
        // Counted only when a play scene is still running to compare with, so this can be lower
        // than the number of games ended.
        ++recordsReplayed;
        if (std::string problem = autoplay::checkSceneRecord(*scene); !problem.empty()) recordProblems.push_back(problem);
    });

    // Capped at half the run so that the two windows do not overlap: 1500 moves with a window of
    // 1000 give 750 and 750. A single move serves as both. The cap also keeps args.moves - window
    // below from going under zero.
    const uint64_t window = std::min(args.window, args.moves / 2 == 0 ? 1 : args.moves / 2);
    long firstPeak = 0, lastPeak = 0;
    const auto start = std::chrono::steady_clock::now();
    // One move per call, so that memory is read after each of them.
    for (uint64_t done = 0; done < args.moves; ++done) {
        // A move takes well under ten seconds of game time even with popups on the way.
        if (!bot.playMoves(1, 60 * 60)) {
            std::fprintf(stderr, "autoplay: no move for a minute of game time after %llu moves\n",
                         static_cast<unsigned long long>(done));
            break;
        }
        if (args.forgetSounds) engine::AudioEngine::clearPlayedFiles();
        const long rss = autoplay::currentRssKb();
        if (done < window) firstPeak = std::max(firstPeak, rss);
        // A failed reading is −1 and loses to the starting 0, so it never becomes a peak.
        if (done >= args.moves - window) lastPeak = std::max(lastPeak, rss);
        // Taken after this move's memory reading, so the picture's own cost can show only from the
        // next move on.
        if (args.captureAt && done + 1 == args.captureAt) captureMidGame(game.loop(), args.captureFile);
        if ((done + 1) % 1000 == 0) {
            std::printf("%llu moves, VmRSS %ld KiB, %llu frames\n", static_cast<unsigned long long>(done + 1), rss,
                        static_cast<unsigned long long>(game.loop().framesStepped()));
            // Output to a pipe or file is buffered, and without this the progress would arrive
            // late.
            std::fflush(stdout);
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const autoplay::BotStats& stats = bot.stats();

    std::printf("%s\n", bot.summary().c_str());
    // Anomalies are listed for the reader; the verdict does not look at this list.
    for (const std::string& anomaly : stats.anomalies) std::printf("anomaly: %s\n", anomaly.c_str());
    std::printf("%.0f moves a second (%llu moves, %.1f s, %llu frames = %.0f s of game time)\n",
                double(stats.moves) / spent.count(), static_cast<unsigned long long>(stats.moves), spent.count(),
                static_cast<unsigned long long>(game.loop().framesStepped()),
                double(game.loop().framesStepped()) / 60.0);
    // Growth of the later peak over the earlier one: 40000 to 41000 KiB is 2.5 %. With no reading
    // in the first window it is 0, which avoids dividing by zero and leaves memory out of the
    // verdict.
    const double growth = firstPeak > 0 ? 100.0 * double(lastPeak - firstPeak) / double(firstPeak) : 0;
    std::printf("VmRSS peak: first %llu moves %ld KiB, last %llu moves %ld KiB (%+.2f %%); ru_maxrss %ld KiB\n",
                static_cast<unsigned long long>(window), firstPeak, static_cast<unsigned long long>(window), lastPeak,
                growth, autoplay::peakRssKb());
    std::printf("log lines: %llu\n", static_cast<unsigned long long>(logLines));
    std::printf("records: %llu replayed, %zu disagreed with their scene\n", static_cast<unsigned long long>(recordsReplayed),
                recordProblems.size());
    for (const std::string& problem : recordProblems) std::printf("record: %s\n", problem.c_str());

    const std::vector<std::string> problems =
        autoplay::checkStoreReadsBack(engine::KeyValueStore::getInstance()->getPath(), stats);
    for (const std::string& problem : problems) std::printf("store: %s\n", problem.c_str());
    // The sanitizer's own bookkeeping (quarantined frees, shadow memory) grows by design.
#if defined(__SANITIZE_ADDRESS__)
    const bool memoryJudged = false;
    std::printf("memory not judged: built with AddressSanitizer\n");
#else
    const bool memoryJudged = true;
#endif
    // Everything must hold at once. The move count catches a run that broke out of the loop early,
    // and growth may reach exactly 5 %, such as 40000 to 42000 KiB.
    const bool ok = problems.empty() && recordProblems.empty() && stats.moves == args.moves && stats.misdrops == 0 &&
                    stats.unexpectedBoards == 0 && stats.hintsMisfired == 0 && (!memoryJudged || growth <= 5.0);
    std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
    engine::setLogSink(nullptr);
    return ok ? 0 : 1;
}
