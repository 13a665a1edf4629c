// The tutorial's board: dragging its pieces onto the one accepted cell, placing them, tapping
// cell 8, and the short match check.
#include "engine/Director.h"
#include "engine/Label.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/BoardCells.h"
#include "game/board/BoardRules.h"
#include "game/play/LineEffects.h"
#include "game/play/PieceDrag.h"
#include "game/play/TutorialScene.h"
#include "game/progress/SoundManager.h"

namespace {
// Longer than the delay after the second piece, because here a line has just been cleared and its
// effects are on screen.
constexpr float kStepAfterMatch = 1.2f;
constexpr float kStepAfterSecondPiece = 0.4f;

using play::containsLocal;

engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }
}  // namespace

int TutorialScene::canRotateToPlace(const SticksCell* cell, const SticksGroup* group) {
    return play::fitSteps(cell, group);
}

bool TutorialScene::isColorsMatched(const std::vector<int>& colors) { return board::colorsMatch(colors); }

// Counts the colours now on the board. fillOptions hands the result to SticksGroup::create when it
// deals the piece that only gets watched.
ColorCounts TutorialScene::getUsedColorSticksCount() const { return play::countColors(cells); }

void TutorialScene::addTouchEventsToSticksGroup(SticksGroup* group) { play::addPieceTouchListener(this, group); }

bool TutorialScene::onTouchBeganOnSticksGroup(engine::Touch* touch, engine::Event* event) {
    // A refused touch returns false and leaves the hand visible. Once a drag begins the hand is
    // hidden, and each ending that does not place the piece must show it again.
    if (!play::beginPieceDrag(play::pieceOf(event), touch)) return false;
    if (hand) hand->setVisible(false);
    return true;
}

// Unlike the play scene, the piece never turns while it hovers over a cell.
void TutorialScene::onTouchMovedOnSticksGroup(engine::Touch* touch, engine::Event* event) {
    play::dragPiece(play::pieceOf(event), touch);
}

void TutorialScene::onTouchEndedOnSticksGroup(engine::Touch*, engine::Event* event) {
    SticksGroup* group = play::pieceOf(event);
    if (!group) return;
    if (!group->isLifted()) {
        // A tap on the piece hid the hand; without it the player would be left with no hint.
        showHandAgain();
        return;
    }
    // The piece is placed only in the cell the current step accepts. Anywhere else, or when no
    // turn fits, it goes home and the gesture is repeated.
    if (SticksCell* target = findPlaceForMovedSticks(group)) {
        placeSticksGroup(group, target);
        return;
    }
    play::sendPieceHome(group);
    showHandAgain();
}

void TutorialScene::onTouchCancelledOnSticksGroup(engine::Touch*, engine::Event* event) {
    SticksGroup* group = play::pieceOf(event);
    if (!group) return;
    // Left where the finger was taken away, the piece would hang over the board.
    if (group->isLifted()) play::sendPieceHome(group);
    showHandAgain();
}

SticksCell* TutorialScene::findPlaceForMovedSticks(SticksGroup* group) {
    // Cell 4 while stepIndex is 1, cell 0 otherwise. Only this cell is tried, so a drop over
    // another cell fails even if the piece would fit there.
    SticksCell* cell = getCell(getAcceptedCellIndex());
    return play::turnToFit(cell, group) ? cell : nullptr;
}

void TutorialScene::placeSticksGroup(SticksGroup* group, SticksCell* cell) {
    if (!group || !cell) return;
    // The piece is removed below while its own touch handler may still be running.
    engine::RefPtr<SticksGroup> keepAlive(group);
    // Must be cleared before fillOptions below, which returns at once while a piece is marked as
    // shown.
    optionShown = false;
    play::dropPieceInto(group, cell, jellyScale());
    // A match here only schedules the next step, so stepIndex is unchanged when fillOptions runs.
    // After the first piece it is still 1, and that is why the second scripted piece is offered.
    handleStickCellUpdated(cell);
    fillOptions();
    SoundManager::getInstance()->playSound("stick_place.mp3");
    // The second piece completes no line, so no match would move the lesson on. Placing it has to
    // schedule the next step itself.
    if (stepIndex == 2) scheduleOnce([this](float dt) { showTutorial(dt); }, kStepAfterSecondPiece, kShowTutorialKey);
}

void TutorialScene::addTouchEventsToSticksCell(SticksCell* cell) {
    if (!cell) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, cell](engine::Touch* touch, engine::Event*) {
        // Takes the touch only when the cell is idle and the finger is inside it, so a new tap
        // cannot start while the cell is busy.
        if (!cell->isIdle() || !containsLocal(cell, touch->getLocation())) return false;
        if (hand) hand->setVisible(false);
        return true;
    };
    listener->onTouchEnded = [this, cell](engine::Touch* touch, engine::Event*) {
        // Lifting the finger outside the cell cancels the tap: the cell is not turned and the hand
        // returns.
        if (!containsLocal(cell, touch->getLocation())) {
            showHandAgain();
            return;
        }
        cell->rotate();
        // Checked after every turn, since any of them may bring the matching colour onto the
        // diagonal.
        handleStickCellUpdated(cell);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, cell);
}

void TutorialScene::handleStickCellUpdated(SticksCell* cell) {
    const int k = getCellIndex(cell);
    // A cell that is not on this board has no index and cannot complete a line.
    if (k < 0) return;
    const board::Board now = play::boardOf(cells);
    // The lesson only asks for its row and, on the centre line, the main diagonal.
    auto completeLine = [&](int slot) -> const board::Line* {
        // Returns the first complete line of the given slot that passes through cell k, as a
        // pointer into the shared line table. For cell 4 and the row slot that can only be the
        // middle row, cells 3, 4 and 5.
        for (const board::Line& line : board::kLines)
            if (line.slot == slot && board::passesThrough(line, k) && board::isComplete(now, line)) return &line;
        return nullptr;
    };
    const board::Line* done = completeLine(board::kRowSlot);
    // The diagonal is tried only when the row is not complete, so one update clears at most one
    // line and scores 10 points once.
    if (!done) done = completeLine(board::kMainDiagonalSlot);
    const bool matched = done != nullptr;
    if (!matched) return;

    handleSticksMatched(std::vector<int>(done->cells.begin(), done->cells.end()), done->slot);
    tutorialScore += kPointsPerMatch;
    if (engine::Node* label = headerBar->getChildByName("score")) {
        // The callback reads tutorialScore when it runs, not when it is created, so the label
        // shows the total at that moment.
        play::flipScoreLabel(label, [this, label] {
            if (auto* text = dynamic_cast<engine::Label*>(label)) text->setString(std::to_string(tutorialScore));
        });
    }
}

void TutorialScene::handleSticksMatched(const std::vector<int>& cellIndices, int angle) {
    std::vector<SticksCell*> line;
    for (int index : cellIndices) line.push_back(getCell(index));
    play::clearLine(mainLayer, this, line, angle, play::scoreTarget(mainLayer, headerBar));
    // The first and last gestures end in a match, with stepIndex at 1 and 3. At 2 it is
    // placeSticksGroup that schedules the next step, so a match then must not schedule it too.
    if (stepIndex == 1 || stepIndex == 3)
        scheduleOnce([this](float dt) { showTutorial(dt); }, kStepAfterMatch, kShowTutorialKey);
}
