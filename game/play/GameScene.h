#pragma once
// The scene a game is played in. Its work is split by concern over several files:
//   GameScene.cpp          creation, entry and exit, the HUD and the seams the shell completes
//   GameSceneBoard.cpp     board layout, restoring a saved endless game, dealing, the census
//   GameSceneInput.cpp     dragging and placing pieces, the hover turn, tapping cells
//   GameSceneMatching.cpp  complete lines, their effects and the score
//   GameSceneGameOver.cpp  the stuck-board test and the end of a game
//   GameSceneSave.cpp      writing the endless game and the game's record
// The game itself is one model::Game, changed only through the recorder's transitions; the
// scene's nodes show it and animate what each transition returns.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Events.h"
#include "engine/Ref.h"
#include "game/board/Board.h"
#include "game/board/SticksGroup.h"
#include "game/model/GameRecorder.h"
#include "game/play/BoardCells.h"
#include "game/play/BoardLayout.h"
#include "game/progress/LevelManager.h"
#include "game/screens/BaseScene.h"

class CButton;
class SticksCell;
class SticksGroup;
struct SavedGame;

class GameScene : public BaseScene {
public:
    static constexpr int kBoardSize = play::kBoardSize;
    static constexpr int kCellCount = kBoardSize * kBoardSize;
    static constexpr int kOptionCount = 2;
    static constexpr int kMovesLimit = 150;
    static constexpr int kSecondsLimit = 150;
    static constexpr unsigned kCellColor = 0xB1A791;  // 177, 167, 145
    static constexpr const char* kReasonNoMoves = "No Moves!";
    static constexpr const char* kReasonTimeOut = "Time Out!";
    /// Coins either hint costs.
    static constexpr int kHintPrice = 300;

    /// A new game of `mode` (1 endless, 2 moves, 3 timed); null when the scene cannot initialise.
    static GameScene* createScene(int mode);
    ~GameScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // --- shell ---------------------------------------------------------------------------------
    void onClick(engine::Ref* sender) override;
    void onNewCustomEvent(std::string name) override;
    void onBackButtonPressed() override;
    virtual void onActionBack();
    /// The timed mode's one-second tick.
    void updateTime(float dt);
    /// One XP point for a piece placed in the endless mode; may raise the level.
    void handleXPIncreased();
    /// Opens the game-over popup with the final score and the reason the game ended.
    virtual void showGameOver(int score, const std::string& reason);
    /// Opens the level-up popup.
    virtual void showLevelUp();
    /// Whether this launch (its session count, the rate button used) should ask for a rating.
    static bool shouldAskForRating(int sessionCount, bool rateButtonUsed);

    // --- hints ----------------------------------------------------------------------------------
    virtual void useMagicHint();
    virtual void setGrenadeHintEnbaled(bool enabled);
    virtual void useGrenadeHint(SticksCell* cell);
    /// Some cell is armed for the grenade.
    bool isGrenadeModeOn() const;

    // --- board and offered pieces --------------------------------------------------------------
    void loadGameBoard();
    /// Deals a new piece into every empty option slot, slot 0 first.
    void fillOptions();
    /// Colour index → sticks of that colour on the board; magic sticks and empty slots not counted.
    ColorCounts getUsedColorSticksCount() const;
    /// What the nine cells hold, for the rules.
    board::Board getBoard() const;
    /// The offered pieces by slot; nothing for an empty slot.
    std::array<std::optional<board::Piece>, kOptionCount> getOfferedPieces() const;
    static int getVtrPos(int row, int column) { return row * kBoardSize + column; }
    /// Home of the piece in option slot 0 or 1.
    engine::Vec2 getOptionSlotPosition(int slot) const;
    /// The offered piece of slot 0 or 1 (found by its tag), or null.
    SticksGroup* getOptionPiece(int slot) const;
    SticksCell* getCell(int index) const;
    /// Board index of the cell, or −1 when it is not one of ours.
    int getCellIndex(const SticksCell* cell) const;

    // --- dragging and placing ------------------------------------------------------------------
    void addTouchEventsToSticksGroup(SticksGroup* group);
    bool onTouchBeganOnSticksGroup(engine::Touch* touch, engine::Event* event);
    void onTouchMovedOnSticksGroup(engine::Touch* touch, engine::Event* event);
    void onTouchEndedOnSticksGroup(engine::Touch* touch, engine::Event* event);
    /// The system took the touch away: a lifted piece goes home as if dropped where nothing fits.
    void onTouchCancelledOnSticksGroup(engine::Touch* touch, engine::Event* event);
    /// The hover turn, run once 0.5 s after the piece entered a cell.
    void rotateSticksGroup(float dt);
    /// The cell under the piece's centre that takes it (the piece is turned to fit), or null.
    SticksCell* findPlaceForMovedSticks(SticksGroup* group);
    /// Fewest clockwise steps (0..3) after which every stick of the piece lands on a free slot, or −1.
    static int canRotateToPlace(const SticksCell* cell, const SticksGroup* group);
    void placeSticksGroup(SticksGroup* group, SticksCell* cell);
    void addTouchEventsToSticksCell(SticksCell* cell);

    // --- matching and scoring ------------------------------------------------------------------
    /// Shows what a move on the cell did: its cleared lines, their score, the moves counter; and
    /// schedules the end check.
    void handleStickCellUpdated(SticksCell* cell, const model::Step& step);
    /// −1 never matches; magic (100) matches anything.
    static bool isColorsMatched(const std::vector<int>& colors);
    /// Clears one complete line: shatter, trails to the score, ripple, sounds.
    void handleSticksMatched(const std::vector<int>& cellIndices, int angle);

    // --- game over -----------------------------------------------------------------------------
    void checkGameOver(float dt);
    /// (over, reason); the reason is empty while the game goes on.
    std::pair<bool, std::string> isGameOver();
    /// Whether a line of three cells (their colour lists) could still be completed.
    static bool containsCommonColors(const std::vector<std::vector<int>>& lists);
    /// Entries of the first list found in every other list, in order, repetitions kept.
    static std::vector<int> getCommonElements(const std::vector<std::vector<int>>& lists);

    // --- saved endless game --------------------------------------------------------------------
    /// Writes the board and the offered pieces (nothing once the game is over).
    void saveProgress();
    /// The document of the current board, as saveProgress writes it.
    SavedGame buildSavedGame() const;

    // --- the game as a value -------------------------------------------------------------------
    const model::Game& getGame() const { return recorder.game(); }
    /// Its record so far.
    const model::Record& getRecord() const { return recorder.record(); }
    /// Game time: frames since the scene started running.
    int64_t getFrame() const { return frame; }
    /// Sets up a position, in the game and on screen alike: sticks added to the free slots of a
    /// cell, a slot's piece replaced (or taken away), the score. The record starts again there.
    void restoreCell(int index, const board::Cell& sticks);
    SticksGroup* restoreOption(int slot, const std::optional<board::Piece>& piece, int zOrder = 0);
    void restoreScore(int score);

    // --- state, read by the shell and by tests -------------------------------------------------
    GameMode getGameMode() const { return gameMode; }
    int getMovesLeft() const { return movesLeft; }
    /// False once a moves game has used its last move: its end is on the way and no further
    /// placement or turn is taken.
    bool takesMoves() const { return getGame().takesMoves(); }
    int getSecondsLeft() const { return secondsLeft; }
    bool isGameOverShown() const { return gameOverShown; }
    const std::string& getGameOverReason() const { return gameOverReason; }
    float getOptionRowY() const { return optionRowY; }
    float getControlRowY() const { return controlRowY; }
    const BoardLayout& getBoardLayout() const { return layout; }
    bool isOptionSlotFilled(int slot) const { return slot >= 0 && slot < kOptionCount && optionSlotFilled[slot]; }
    SticksCell* getHoverCell() const { return hoverCell; }
    SticksGroup* getHoverGroup() const { return hoverGroup; }

    static constexpr const char* kRotateGroupKey = "rotateSticksGroup";
    static constexpr const char* kCheckGameOverKey = "checkGameOver";
    static constexpr const char* kUpdateTimeKey = "updateTime";

protected:
    explicit GameScene(int mode);

    /// HUD above the board: back, score, crown and high score, coins, mode icon.
    void buildHeader();
    /// HUD on the control row: the hint buttons, then the level badge or the mode's counter.
    void buildControlRow();
    CButton* makeHudButton(const std::string& name, const std::string& frame, int tint, float scale);
    void addHintButton(const std::string& name, engine::Size size, float x, const std::string& icon, float priceX,
                       float coinX);
    void buildLevelBadge();
    void buildModeCounter();
    void openStore();
    /// Ends grenade mode before a popup takes the overlay.
    void prepareOverlayForPopup();
    /// On entry: decides once a launch whether to ask, then opens the rate-app popup if asked to.
    void askForRating();
    void enterGrenadeMode();
    void leaveGrenadeMode();
    /// y of the header's button line in the header bar's own coordinates.
    float headerLineY() const;
    float jellyScale() const;
    void layOutCells();
    void restoreProgress();
    void restoreFrom(const SavedGame& saved);
    /// Starts the record again from the game as it now is.
    void resumeRecordHere();
    /// The net turn of an offered piece from how it was dealt, or −1 when it is not that piece.
    int turnOfOffered(const SticksGroup* group) const;
    void placeMagicPiece(const model::Deal& deal);
    /// The points in flight join the score and the best, and their flights land no more.
    void settleScore();
    /// Ends the record (the game's reason, or "left") and keeps it with the others.
    void finishRecord();
    /// Puts a piece on offer in a slot: tag, z-order, touch handling, jelly, flag.
    void offerPiece(SticksGroup* group, int slot, int zOrder);
    void updateModeValue(int value);
    /// Adds points to the mode's score when the score label has folded flat.
    void flipScore(int points);
    /// The app goes to the background: an endless game is saved as if left.
    void onAppStopped();
    void onAppResumed();
    void update(float dt) override;

    GameMode gameMode;
    /// The game in progress and its record.
    model::GameRecorder recorder;
    std::vector<engine::RefPtr<SticksCell>> cells;
    std::array<bool, kOptionCount> optionSlotFilled{false, false};
    float optionRowY = 0;
    float controlRowY = 0;
    /// The game's own counters.
    int& movesLeft;
    int& secondsLeft;
    bool gameOverShown = false;
    SticksCell* hoverCell = nullptr;
    SticksGroup* hoverGroup = nullptr;

    BoardLayout layout;
    std::string gameOverReason;
    int lifecycleHandle = 0;
    int64_t frame = 0;
    /// The scene has ended: flights still under way land no more.
    bool flightsCancelled = false;
    /// The total a background save stored; a landing never lowers the stored score below it.
    int scoreStoredEarly = 0;
};
