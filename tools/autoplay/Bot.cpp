/*
 * Plays the game through simulated touches, one small action per step(), and tallies what
 * happened. playMoves() repeats step(), which looks at the running scene, records a finished game,
 * answers a "continue" popup, and otherwise hands over to onHome() or onGame(). In play the order
 * is stray popup, score sample, hint, video, then a planned move, which place() or turn() carries
 * out and checks against the board read beforehand. Per-game counters are reset in onHome(), grow
 * in onGame() and reach the observer in step(), while stats_ runs on across games. Game time moves
 * on through loop_, so a wait means running frames.
 */
#include "tools/autoplay/Bot.h"

#include <algorithm>
#include <sstream>

#include "engine/Director.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/platform/PlatformBridge.h"
#include "game/play/GameScene.h"
#include "game/progress/GameManager.h"
#include "game/progress/LevelManager.h"
#include "game/screens/HomeScene.h"
#include "game/ui/CPopup.h"
#include "tools/autoplay/Gestures.h"
#include "tools/autoplay/SceneQueries.h"

namespace autoplay {
namespace {

// Popups fade their elements in one after another; press once they are all there.
constexpr int kPopupSettleFrames = 84;
constexpr double kShortWait = 0.1;
// No move, no game over, for this long: the bot or the game is stuck.
constexpr int kStallFrames = 60 * 30;
// Both hints are judged against this one price, and it also decides whether a step may try a hint
// or a video.
constexpr int kHintPrice = 300;
// A regular popup drops in (and leaves) in well under this.
constexpr double kPopupSettle = 0.8;

// The node name to press on the home scene; any mode other than moves or timed falls to the
// endless button.
const char* modeButton(int mode) {
    switch (mode) {
        case kGameModeMoves: return "moves";
        case kGameModeTimed: return "timed";
        default: return "infinite";
    }
}

// The walk starts at the node itself, so a popup passed in counts as well; a null node gives
// false.
bool hasPopupAncestor(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (dynamic_cast<const CPopup*>(n)) return true;
    return false;
}

}  // namespace

Bot::Bot(engine::HeadlessLoop& loop, BotOptions options) : loop_(loop), options_(options), rng_(options.seed) {}

// The target is relative to the moves already made: after 40 moves, asking for 10 more runs until
// the total is 50. The frame limit is checked between steps, so the last step may run past it, and
// reaching the target in that step still returns true.
bool Bot::playMoves(uint64_t moves, uint64_t frameLimit) {
    const uint64_t target = stats_.moves + moves;
    const uint64_t lastFrame = loop_.framesStepped() + frameLimit;
    while (stats_.moves < target) {
        if (loop_.framesStepped() >= lastFrame) return false;
        step();
    }
    return true;
}

StepKind Bot::step() {
    GameScene* scene = runningGameScene();
    // The popup can stay up over several steps, so the flag keeps one game from being counted and
    // reported twice; onHome() clears it. This has to come before the "continue" press below,
    // which leaves the finished game.
    if (scene && scene->isGameOverShown() && !countedGameOver_) {
        ++stats_.gamesFinished[scene->getGameMode()];
        countedGameOver_ = true;
        if (onGameEnd_) onGameEnd_({scene->getGameMode(), movesThisGame_, scoreThisGame_, scene->getGameOverReason()});
    }
    // Game-over and level-up popups both carry "continue".
    if (findVisibleByName("continue")) return pressWhenSettled("continue");
    // With no "continue" in sight, the next popup must start its settling time from zero.
    popupFrames_ = 0;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (dynamic_cast<HomeScene*>(running)) return onHome();
    if (scene) return onGame(*scene);
    waitSeconds(kShortWait);  // the splash, or a scene change on its way
    return StepKind::Wait;
}

// Takes two steps: the first runs the 84 settling frames and reports a wait, the second presses.
// The count is then cleared, so a button still visible afterwards gets a full settling time before
// it is pressed again.
StepKind Bot::pressWhenSettled(const std::string& name) {
    if (popupFrames_ < kPopupSettleFrames) {
        loop_.runFrames(kPopupSettleFrames - popupFrames_);
        popupFrames_ = kPopupSettleFrames;
        return StepKind::Wait;
    }
    press(name);
    popupFrames_ = 0;
    waitSeconds(0.5);
    return StepKind::Button;
}

StepKind Bot::onHome() {
    const int mode = nextMode_;
    // Goes round 1, 2, 3 and back: 3 % 3 + 1 is 1.
    nextMode_ = mode % 3 + 1;
    if (options_.gameSeedBase != 0) {
        uint64_t started = 0;
        // The sum is taken before this game is counted, so with a base of 1000 the first game gets
        // 1000 and the third 1002. The seed must be set before the press that starts the game.
        for (uint64_t n : stats_.gamesStarted) started += n;
        GameManager::getInstance()->setNextGameSeed(options_.gameSeedBase + static_cast<uint32_t>(started));
    }
    press(modeButton(mode));
    ++stats_.gamesStarted[mode];
    movesThisGame_ = 0;
    scoreThisGame_ = 0;
    countedGameOver_ = false;
    idleFrames_ = 0;
    waitSeconds(0.2);
    return StepKind::Button;
}

StepKind Bot::onGame(GameScene& scene) {
    // step() deals with "continue" first, so getting here means the game is over but its button is
    // not visible yet.
    if (scene.isGameOverShown()) {
        waitSeconds(kShortWait);
        return StepKind::Wait;
    }
    // A popup the bot did not ask for (store, rate, leave): close it.
    if (engine::Node* close = findVisibleByName("close"); close && hasPopupAncestor(close)) {
        press("close");
        waitSeconds(kPopupSettle);
        return StepKind::Button;
    }
    sampleState(scene);
    // A moves game with no move left ends at its pending check; until then it takes none.
    if (!scene.takesMoves()) {
        waitSeconds(kShortWait);
        return StepKind::Wait;
    }

    const BoardSnapshot board = readBoard(scene);
    // A hint that was used ends the step, because the snapshot above predates it; the next step
    // plans from a fresh one.
    if (tryHint(scene)) return StepKind::Hint;
    if (tryVideo()) return StepKind::Button;

    PlanPolicy policy;
    // With the default budget of 150, the first 150 endless moves seek lines and the 151st is the
    // first planned to jam the board. The other modes seek lines throughout.
    policy.seekLines = !(scene.getGameMode() == kGameModeEndless && movesThisGame_ >= options_.endlessMoveBudget);
    const std::optional<Move> move = chooseMove(board, policy, rng_);
    if (!move) {
        // Waits add up until a move or a new game clears them. If 0.1 s is 6 frames, 300 fruitless
        // looks in a row reach the 1800-frame limit. Clearing the count after a stall means a game
        // that stays stuck is counted again after another full spell.
        idleFrames_ += engine::HeadlessLoop::framesFor(kShortWait);
        if (idleFrames_ >= kStallFrames) {
            ++stats_.stalls;
            idleFrames_ = 0;
        }
        waitSeconds(kShortWait);
        return StepKind::Wait;
    }
    idleFrames_ = 0;
    if (move->kind == MoveKind::Place)
        place(scene, *move, board);
    else
        turn(scene, *move, board);
    ++stats_.moves;
    ++movesThisGame_;
    // Adds the lines the plan promised, not a count read from the board; place() and turn() report
    // a cell that disagrees with the plan.
    stats_.linesCleared += static_cast<uint64_t>(move->lines);
    return StepKind::Move;
}

// From 500 coins, a hint that worked and left 200 is Worked, even if the game ended too. One that
// did nothing, left 500 and met the game's end is Overtaken. One that worked but left 500 is
// Misfired.
HintOutcome judgeHint(bool worked, int coinsBefore, int coinsAfter, bool gameEnded) {
    if (worked && coinsAfter == coinsBefore - kHintPrice) return HintOutcome::Worked;
    if (!worked && gameEnded && coinsAfter == coinsBefore) return HintOutcome::Overtaken;
    return HintOutcome::Misfired;
}

// The coin check comes first, so a bot short of coins draws no random number here. NotUsed lets
// the step go on to an ordinary move; a misfired or overtaken hint still ends it.
bool Bot::tryHint(GameScene& scene) {
    if (GameManager::getInstance()->getCoins() < kHintPrice) return false;
    if (!rng_.chance(options_.hintChance)) return false;
    const bool magic = rng_.below(2) == 0;
    return (magic ? useMagicStick(scene) : useGrenade(scene)) != HintOutcome::NotUsed;
}

// Hands the outcome back unchanged after tallying it. The limit of ten descriptions is shared with
// noteAnomaly(), while the counters keep rising beyond it.
HintOutcome Bot::count(HintOutcome outcome, const std::string& what) {
    if (outcome == HintOutcome::Overtaken) ++stats_.hintsOvertaken;
    if (outcome == HintOutcome::Misfired) {
        ++stats_.hintsMisfired;
        if (stats_.anomalies.size() < 10) stats_.anomalies.push_back(what + " did not work or cost the wrong price");
    }
    return outcome;
}

namespace {
bool offersMagic(const GameScene& scene) {
    for (int slot = 0; slot < kPieces; ++slot)
        if (const SticksGroup* piece = scene.getOptionPiece(slot); piece && piece->containsMagicStick()) return true;
    return false;
}
}  // namespace

HintOutcome Bot::useMagicStick(GameScene& scene) {
    GameManager* game = GameManager::getInstance();
    const int coins = game->getCoins();
    // A magic stick already on offer would make the check after the press succeed whatever the
    // button did, so the hint is not tried then.
    if (offersMagic(scene) || !findVisibleByName("rainbow_hint")) return HintOutcome::NotUsed;
    press("rainbow_hint");
    ++stats_.magicHints;
    loop_.runFrames(2);
    return count(judgeHint(offersMagic(scene), coins, game->getCoins(), scene.isGameOverShown()), "the magic stick");
}

HintOutcome Bot::useGrenade(GameScene& scene) {
    GameManager* game = GameManager::getInstance();
    // Read before the button is pressed, so the comparison covers coins taken at any point up to
    // the blast.
    const int coins = game->getCoins();
    if (!findVisibleByName("grenade_hint")) return HintOutcome::NotUsed;
    press("grenade_hint");
    loop_.runFrames(2);
    // The fullest armed cell goes.
    SticksCell* target = nullptr;
    // The strict comparison keeps the first of equals: with armed cells holding 2, 4 and 4 sticks,
    // the second is chosen.
    for (int c = 0; c < kCells; ++c) {
        SticksCell* cell = scene.getCell(c);
        if (cell && cell->isGrenadeArmed() && (!target || cell->getStickCount() > target->getStickCount())) target = cell;
    }
    // Nothing can be blown up, so grenade mode is left again if its exit button shows, and no
    // grenade is counted.
    if (!target) {
        if (findVisibleByName("grenade_hint_exit")) press("grenade_hint_exit");
        return HintOutcome::NotUsed;
    }
    loop_.tap(worldCentre(target));
    ++stats_.grenades;
    loop_.runFrames(2);
    // A game-over check already due when grenade mode began may end the game first; its popup
    // closes grenade mode, so the tap finds no armed cell and nothing is spent.
    return count(judgeHint(target->isEmpty(), coins, game->getCoins(), scene.isGameOverShown()), "the grenade");
}

// The counterpart of tryHint(): that one needs at least the hint price, this one less, so a given
// coin count allows just one of them.
bool Bot::tryVideo() {
    if (GameManager::getInstance()->getCoins() >= kHintPrice) return false;
    if (!rng_.chance(options_.videoChance)) return false;
    if (!findVisibleByName("coins")) return false;
    press("coins");
    waitSeconds(kPopupSettle);
    if (!findVisibleByName("watch_ad")) return false;  // left to the stray-popup rule next step
    press("watch_ad");
    // What the platform side reports once the video has played to its end.
    handleWatchVideoCompleted();
    ++stats_.videosWatched;
    loop_.runFrames(2);
    // Does nothing if no "close" is visible; a popup left open then falls to the stray-popup rule
    // in onGame().
    press("close");
    waitSeconds(kPopupSettle);
    return true;
}

// The move must come from the same snapshot as `before`, since the piece's sticks are read from it
// without checking that the slot is filled.
void Bot::place(GameScene& scene, const Move& move, const BoardSnapshot& before) {
    SticksGroup* piece = scene.getOptionPiece(move.piece);
    SticksCell* cell = scene.getCell(move.cell);
    if (!piece || !cell) return;
    const int sticksBefore = cell->getStickCount();
    int newSticks = 0;
    for (int color : *before.pieces[move.piece]) newSticks += color != kEmpty;
    // A misdrop still counts as a placement and still goes through the stick check below, so one
    // bad drop can raise both counters.
    if (!dragPieceOnto(loop_, *piece, *cell)) {
        ++stats_.misdrops;
        noteAnomaly("misdrop", move, before, scene);
    }
    ++stats_.placements;
    // Each line cleared takes one stick of this cell at once.
    if (cell->getStickCount() + move.lines != sticksBefore + newSticks) {
        ++stats_.unexpectedBoards;
        noteAnomaly("unexpected board after a placement", move, before, scene);
    }
    loop_.runFrames(2);
}

void Bot::turn(GameScene& scene, const Move& move, const BoardSnapshot& before) {
    SticksCell* cell = scene.getCell(move.cell);
    if (!cell) return;
    const int sticksBefore = cell->getStickCount();
    loop_.tap(worldCentre(cell));
    ++stats_.turns;
    // A tap adds no sticks, so only cleared lines may change the count: a cell of 4 with one line
    // planned must now hold 3.
    if (cell->getStickCount() + move.lines != sticksBefore) {
        ++stats_.unexpectedBoards;
        noteAnomaly("unexpected board after a tap", move, before, scene);
    }
    loop_.runFrames(6);  // a turn takes 0.1 s before the cell takes taps again
}

// A name that is not visible is passed over silently, so callers that depend on the press look the
// node up first.
void Bot::press(const std::string& name) {
    if (engine::Node* node = findVisibleByName(name)) loop_.tap(worldCentre(node));
}

void Bot::waitSeconds(double seconds) { loop_.runSeconds(seconds); }

void Bot::sampleState(GameScene& scene) {
    const int mode = scene.getGameMode();
    // The mode indexes a four-entry array whose entry 0 is unused, so anything outside 1 to 3 is
    // left out.
    if (mode >= 1 && mode <= 3) {
        scoreThisGame_ = std::max(scoreThisGame_, LevelManager::getInstance()->getScore(static_cast<GameMode>(mode)));
        stats_.bestScoreSeen[mode] = std::max(stats_.bestScoreSeen[mode], scoreThisGame_);
    }
    stats_.lowestCoinsSeen = std::min(stats_.lowestCoinsSeen, GameManager::getInstance()->getCoins());
}

void Bot::noteAnomaly(const std::string& what, const Move& move, const BoardSnapshot& before, GameScene& scene) {
    constexpr size_t kKept = 10;
    // Leaves before any text is built or the board is read again, so later anomalies cost next to
    // nothing.
    if (stats_.anomalies.size() >= kKept) return;
    auto slots = [](const Slots& s) {
        std::ostringstream text;
        text << '[' << s[0] << ',' << s[1] << ',' << s[2] << ',' << s[3] << ']';
        return text.str();
    };
    std::ostringstream out;
    out << what << ": " << (move.kind == MoveKind::Place ? "piece " + std::to_string(move.piece) : std::string("tap"))
        << " on cell " << move.cell << " planned to clear " << move.lines << "; before";
    for (int c = 0; c < kCells; ++c) out << " " << slots(before.cells[c]);
    // Taps are kept out because their piece index stays at -1, which must not index the arrays.
    if (move.kind == MoveKind::Place)
        out << " piece " << slots(*before.pieces[move.piece]) << " steps " << before.fitSteps[move.piece][move.cell];
    out << "; after";
    // The board is read again here, so the text shows its state when the anomaly was noticed
    // beside the one the move was planned on.
    const BoardSnapshot after = readBoard(scene);
    for (int c = 0; c < kCells; ++c) out << " " << slots(after.cells[c]);
    stats_.anomalies.push_back(out.str());
}

// Each mode shows games started, then finished: "endless 3/2" is three begun and two ended, as
// when one is still being played. The anomaly texts, best scores and lowest coins are left to
// stats().
std::string Bot::summary() const {
    std::ostringstream out;
    out << stats_.moves << " moves (" << stats_.placements << " placements, " << stats_.turns << " taps), "
        << stats_.linesCleared << " lines, " << stats_.magicHints << " magic sticks, " << stats_.grenades
        << " grenades, " << stats_.videosWatched << " videos; games started/finished endless " << stats_.gamesStarted[1] << "/" << stats_.gamesFinished[1]
        << ", moves " << stats_.gamesStarted[2] << "/" << stats_.gamesFinished[2] << ", timed "
        << stats_.gamesStarted[3] << "/" << stats_.gamesFinished[3] << "; misdrops " << stats_.misdrops
        << ", unexpected boards " << stats_.unexpectedBoards << ", hints misfired " << stats_.hintsMisfired
        << " (overtaken by the game's end " << stats_.hintsOvertaken << "), stalls " << stats_.stalls;
    return out.str();
}

}  // namespace autoplay
