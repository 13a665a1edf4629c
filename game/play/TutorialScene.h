#pragma once
// The first-run lesson on a scripted board: drag a piece onto the one cell the step names, then
// tap a cell to turn it into a matching diagonal. A pointing hand shows each gesture; the end
// marks the tutorial done and opens the home scene. Its work is split over two files:
//   TutorialScene.cpp       creation, the script and its boards, the hand, back and the end
//   TutorialSceneBoard.cpp  dragging, placing, tapping cell 8 and the match check
#include <functional>
#include <string>
#include <vector>

#include "engine/Events.h"
#include "engine/Ref.h"
#include "game/board/SticksGroup.h"
#include "game/play/BoardCells.h"
#include "game/play/BoardLayout.h"
#include "game/screens/BaseScene.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class SticksCell;

class TutorialScene : public BaseScene {
public:
    static constexpr int kBoardSize = play::kBoardSize;
    static constexpr int kCellCount = kBoardSize * kBoardSize;
    static constexpr unsigned kCellColor = 0xB1A791;  // 177, 167, 145
    static constexpr int kPointsPerMatch = 10;
    static constexpr unsigned kLastStep = 3;

    // The script's boards, in the saved-game layout.
    static constexpr const char* kFirstBoard =
        R"({"cells":[[],[],[],[{"a":2,"c":2},{"a":1,"c":0},{"a":0,"c":1}],[],[{"a":0,"c":0},{"a":1,"c":1},{"a":2,"c":2}],[],[],[]],"options":[[{"a":2,"c":2},{"a":1,"c":4},{"a":3,"c":3}]]})";
    static constexpr const char* kSecondPiece = R"([{"a":1,"c":2},{"a":3,"c":3}])";
    static constexpr const char* kCell0 = R"([{"a":0,"c":2},{"a":2,"c":1}])";
    static constexpr const char* kCell8 = R"([{"a":0,"c":0},{"a":2,"c":3},{"a":3,"c":2}])";

    static constexpr const char* kDragText = "Drag and place the sticks";
    static constexpr const char* kDiagonalText = "Try matching a line with 3 sticks\nof the same color diagonally";

    static constexpr const char* kOptionName = "option";
    static constexpr const char* kShowTutorialKey = "showTutorial";
    static constexpr const char* kCompleteKey = "handleTutorialComplete";

    /// Null when the scene cannot initialise.
    static TutorialScene* createScene();
    ~TutorialScene() override;

    bool init() override;
    void onEnter() override;
    /// Every click goes to the scene base; notifications are ignored.
    void onClick(engine::Ref* sender) override;
    void onNewCustomEvent(std::string name) override;
    void onBackButtonPressed() override;
    /// Quits the app: the tutorial cannot be skipped to the home scene.
    void onActionBack();

    // --- the script ----------------------------------------------------------------------------
    /// Lays out the nine cells as the play board does; only the middle row shows at first.
    void loadGameBoard();
    /// Runs the next script step (0–3); nothing after the last.
    void showTutorial(float dt);
    /// Marks the tutorial done and opens the home scene (once).
    void handleTutorialComplete(float dt);
    void showMovingHand(engine::Vec2 from, engine::Vec2 to);
    void showTappingHand(engine::Vec2 position);

    // --- the board -----------------------------------------------------------------------------
    /// Offers the second piece while the first step runs; after that a piece that cannot be dragged.
    void fillOptions();
    void addTouchEventsToSticksGroup(SticksGroup* group);
    bool onTouchBeganOnSticksGroup(engine::Touch* touch, engine::Event* event);
    void onTouchMovedOnSticksGroup(engine::Touch* touch, engine::Event* event);
    void onTouchEndedOnSticksGroup(engine::Touch* touch, engine::Event* event);
    /// The system took the touch away: the piece goes home and the hand shows again.
    void onTouchCancelledOnSticksGroup(engine::Touch* touch, engine::Event* event);
    /// The step's one accepted cell, if the piece's centre is over it and a turn fits (the piece
    /// is turned to fit); null otherwise.
    SticksCell* findPlaceForMovedSticks(SticksGroup* group);
    void placeSticksGroup(SticksGroup* group, SticksCell* cell);
    void addTouchEventsToSticksCell(SticksCell* cell);
    ColorCounts getUsedColorSticksCount() const;
    static int canRotateToPlace(const SticksCell* cell, const SticksGroup* group);
    /// The cell's row at angle 2, else (on the main diagonal) the diagonal at angle 3.
    void handleStickCellUpdated(SticksCell* cell);
    static int getVtrPos(int row, int column) { return row * kBoardSize + column; }
    static bool isColorsMatched(const std::vector<int>& colors);
    void handleSticksMatched(const std::vector<int>& cellIndices, int angle);

    // --- state, read by tests ------------------------------------------------------------------
    int getTutorialScore() const { return tutorialScore; }
    unsigned getStepIndex() const { return stepIndex; }
    bool isOptionShown() const { return optionShown; }
    float getOptionRowY() const { return optionRowY; }
    float getControlRowY() const { return controlRowY; }
    SticksCell* getCell(int index) const;
    /// Board index of the cell, or −1 when it is not one of ours.
    int getCellIndex(const SticksCell* cell) const;
    /// The piece on offer (named "option"), or null.
    SticksGroup* getOption() const;
    engine::Sprite* getHand() const { return hand; }
    engine::Label* getInstructionLabel() const { return instructionLabel; }
    /// Cell 4 while the first step runs, cell 0 after it.
    int getAcceptedCellIndex() const { return stepIndex == 1 ? 4 : 0; }

protected:
    TutorialScene() = default;

private:
    void runStep(unsigned step);
    void showFirstBoard();
    void showWholeBoard();
    void fillCell(int index, const char* records);
    /// Puts a piece on offer under the middle column; only a draggable one gets touch handling.
    void offerPiece(SticksGroup* group, bool draggable);
    engine::Vec2 optionPosition() const;
    engine::Vec2 handStart() const;
    /// The hand after a failed try: the last gesture shown, from its start.
    void showHandAgain();
    float jellyScale() const;

    int tutorialScore = 0;
    std::vector<engine::RefPtr<SticksCell>> cells;
    bool optionShown = false;
    unsigned stepIndex = 0;
    float optionRowY = 0;
    float controlRowY = 0;
    engine::Sprite* hand = nullptr;
    engine::Label* instructionLabel = nullptr;

    BoardLayout layout;
    std::function<void()> lastHand;
    bool completed = false;
};
