#pragma once
// A player that drives the real game headless through touches: it reads the board, drags pieces
// and taps cells like a finger would, uses hints now and then, and goes round the three modes
// (game-over popup → "continue" → home → next mode).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/HeadlessLoop.h"
#include "tools/autoplay/BoardPlanner.h"

class GameScene;

namespace autoplay {

struct BotOptions {
    uint32_t seed = 1;
    /// Each new game reseeds the engine's generator with gameSeedBase + games started, so a long
    /// run deals from many seeds. 0: the generator is left alone.
    uint32_t gameSeedBase = 1000;
    /// Endless moves after which the bot stops clearing and jams the board, so the game ends.
    int endlessMoveBudget = 150;
    /// Chance per move of using a hint when the coins allow it.
    double hintChance = 0.04;
    /// Chance per move, short of coins for a hint, of earning some: store, "watch_ad", and the
    /// platform's report of a video watched to the end.
    double videoChance = 0.02;
};

struct BotStats {
    uint64_t moves = 0;  // placements and taps
    uint64_t placements = 0;
    uint64_t turns = 0;
    uint64_t linesCleared = 0;
    uint64_t magicHints = 0;
    uint64_t grenades = 0;
    uint64_t videosWatched = 0;
    /// Hints that did not do their work or did not cost exactly their price.
    uint64_t hintsMisfired = 0;
    /// Hints the game's end overtook before they were used: nothing done and nothing spent.
    uint64_t hintsOvertaken = 0;
    /// Drops whose piece was not over the planned cell when released.
    uint64_t misdrops = 0;
    /// Moves after which the cell did not hold what the plan said (sticks added less lines cleared).
    uint64_t unexpectedBoards = 0;
    /// Games started, by mode (index 1..3).
    std::array<uint64_t, 4> gamesStarted{};
    std::array<uint64_t, 4> gamesFinished{};
    /// Highest score read during play, by mode.
    std::array<int, 4> bestScoreSeen{};
    int lowestCoinsSeen = 1 << 30;
    /// The first few misdrops and unexpected boards, described.
    std::vector<std::string> anomalies;
    /// Long spells in a play scene with nothing to do and no game over.
    uint64_t stalls = 0;
};

/// One finished game, as the bot saw it.
struct GameRecord {
    int mode = 0;
    int moves = 0;
    int score = 0;  // the highest read during the game
    std::string reason;
};

enum class StepKind { Move, Hint, Button, Wait };

enum class HintOutcome { NotUsed, Worked, Overtaken, Misfired };

/// What became of a hint: it worked and cost exactly its price; or the game ended before it was
/// used (a pending game-over check or the clock) and nothing was spent; anything else misfired.
HintOutcome judgeHint(bool worked, int coinsBefore, int coinsAfter, bool gameEnded);

class Bot {
public:
    Bot(engine::HeadlessLoop& loop, BotOptions options = {});

    /// One thing: a move, a hint, a button press or a short wait; it runs the frames it needs.
    StepKind step();
    /// Steps until `moves` more moves have been made, or until `frameLimit` frames have passed.
    /// False when the limit came first.
    bool playMoves(uint64_t moves, uint64_t frameLimit);

    /// Buys the grenade and blows up the fullest armed cell. NotUsed when grenade mode did not
    /// come on (nothing to blow up, or a popup held the overlay).
    HintOutcome useGrenade(GameScene& scene);
    /// Buys a magic stick; NotUsed when one is already offered.
    HintOutcome useMagicStick(GameScene& scene);

    const BotStats& stats() const { return stats_; }
    /// Called as each game ends (its popup opens).
    void setGameEndObserver(std::function<void(const GameRecord&)> observer) { onGameEnd_ = std::move(observer); }
    std::string summary() const;

private:
    StepKind onHome();
    StepKind onGame(GameScene& scene);
    StepKind pressWhenSettled(const std::string& name);
    bool tryHint(GameScene& scene);
    HintOutcome count(HintOutcome outcome, const std::string& what);
    bool tryVideo();
    void place(GameScene& scene, const Move& move, const BoardSnapshot& before);
    void turn(GameScene& scene, const Move& move, const BoardSnapshot& before);
    void press(const std::string& name);
    void waitSeconds(double seconds);
    void sampleState(GameScene& scene);
    void noteAnomaly(const std::string& what, const Move& move, const BoardSnapshot& before, GameScene& scene);

    engine::HeadlessLoop& loop_;
    BotOptions options_;
    engine::RandomGenerator rng_;
    BotStats stats_;
    int nextMode_ = 1;
    int movesThisGame_ = 0;
    int scoreThisGame_ = 0;
    std::function<void(const GameRecord&)> onGameEnd_;
    bool countedGameOver_ = false;
    // Frames spent waiting in a row in a play scene, to notice a game that neither moves nor ends.
    int idleFrames_ = 0;
    // Frames a popup's button has been on screen before the bot presses it.
    int popupFrames_ = 0;
};

}  // namespace autoplay
