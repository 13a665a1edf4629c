/*
 * Runs a short scripted lesson as a chain of timed steps. Entering the scene schedules the first
 * step, and after that showTutorial is called again when the player finishes what the current step
 * asks for, by completing a line or placing the second piece. Steps fill the cells from fixed
 * records, offer a piece and point the hand, while stepIndex tells the board handlers which cell
 * accepts a piece and which event moves the lesson on. The last step waits briefly, stores the
 * completed flag and replaces the scene with home.
 */
#include "game/play/TutorialScene.h"

#include <new>


#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "game/board/SticksCell.h"
#include "game/play/BoardCells.h"
#include "game/progress/GameManager.h"
#include "game/progress/SavedGame.h"
#include "game/progress/LevelManager.h"
#include "game/progress/ScreenShape.h"
#include "game/progress/SoundManager.h"
#include "game/screens/HomeScene.h"
#include "game/ui/AnimManager.h"
#include "game/ui/CLabel.h"
#include "game/ui/GameFonts.h"

namespace {
constexpr engine::Color3B kTextColor{114, 108, 96};
// Higher than kOptionZOrder, so the hand is drawn over the piece it appears to drag.
constexpr int kHandZOrder = 6;
constexpr int kOptionZOrder = 1;
constexpr float kFirstStepDelay = 0.1f;
constexpr float kCompleteDelay = 1.0f;
// Where the hand's top-left corner goes from what it points at, so its fingertip lands there.
const engine::Vec2 kMovingHandOffset{-50, -10};
const engine::Vec2 kTappingHandOffset{-40, -10};
constexpr float kHandRestScale = 0.9f;
constexpr float kHandTilt = -20;

CLabel* makeLabel(const std::string& text, float size) {
    CLabel* label = CLabel::create(text, size, kBoldFont);
    if (label) label->setColor(kTextColor);
    return label;
}

// Tolerates a null label because init carries on when the instruction label could not be created.
void setText(engine::Label* label, const std::string& text) {
    if (label) label->setString(text);
}
}  // namespace

TutorialScene* TutorialScene::createScene() { return engine::createAndInit(new (std::nothrow) TutorialScene()); }

TutorialScene::~TutorialScene() = default;

bool TutorialScene::init() {
    if (!BaseScene::init()) return false;

    if (CLabel* score = makeLabel("0", 44)) {
        score->setName("score");
        // The header bar's children use its own coordinates, so the header's bottom edge is
        // subtracted from the scene height. With a height of 1000, a header of 100 and
        // headerButtonY at 950, the score sits at 950 - 900 = 50 inside the bar.
        score->setPosition(visibleSize.width / 2, headerButtonY - (visibleSize.height - headerHeight));
        headerBar->addChild(score);
    }

    hand = engine::Sprite::createWithSpriteFrameName("hand.png");
    if (hand) {
        hand->setAnchorPoint({0, 1});
        hand->setVisible(false);
        mainLayer->addChild(hand, kHandZOrder);
    } else {
        engine::logError("tutorial", "no hand.png in the atlas; the lesson goes on without its hand");
    }

    // Has to run before the instruction label is placed, since it sets the controlRowY used for
    // the label's height.
    loadGameBoard();

    if (CLabel* label = makeLabel("", 40)) {
        label->setPosition(visibleSize.width / 2, (controlRowY + headerButtonY) / 2 - 40);
        mainLayer->addChild(label);
        instructionLabel = label;
    }
    return true;
}

void TutorialScene::loadGameBoard() {
    layout = BoardLayout::compute(visibleSize.width, visibleSize.height, screenHeightType, headerHeight, bottomMargin);
    controlRowY = layout.controlRowY;
    optionRowY = layout.optionRowY;
    // The callback leaves only row 1 visible, which is cells 3 to 5. The other rows stay hidden
    // until showWholeBoard.
    play::addBoardCells(mainLayer, layout, kCellColor, jellyScale(), "tutorial", cells,
                        [](SticksCell* cell, int row) { cell->setVisible(row == 1); });
}

void TutorialScene::onEnter() {
    BaseScene::onEnter();
    SoundManager::getInstance()->playSound("board_load.mp3");
    scheduleOnce([this](float dt) { showTutorial(dt); }, kFirstStepDelay, kShowTutorialKey);
}

void TutorialScene::onClick(engine::Ref* sender) { BaseScene::onClick(sender); }

void TutorialScene::onNewCustomEvent(std::string) {}

void TutorialScene::onBackButtonPressed() { onActionBack(); }

void TutorialScene::onActionBack() {
    SoundManager::getInstance()->playSound("click.mp3");
    engine::Director::getInstance()->end();
}

void TutorialScene::showTutorial(float) {
    // A step asked for twice (or after the last) must not replay the lesson or open home twice.
    if (stepIndex > kLastStep) return;
    // The index moves on before the step's body runs, so while step 0 is on screen stepIndex is
    // already 1. The checks against 1, 2 and 3 elsewhere count this way.
    runStep(stepIndex++);
}

void TutorialScene::runStep(unsigned step) {
    switch (step) {
        case 0:
            setText(instructionLabel, kDragText);
            showFirstBoard();
            // Points from the offered piece to the centre cell. If the board has too few cells the
            // hand stays at its start, so cells[4] is never read out of range.
            showMovingHand(handStart(), cells.size() > 4 ? cells[4]->getPosition() + kMovingHandOffset : handStart());
            break;
        case 1:
            showWholeBoard();
            showMovingHand(handStart(), cells.empty() ? handStart() : cells[0]->getPosition() + kMovingHandOffset);
            break;
        case 2:
            setText(instructionLabel, kDiagonalText);
            if (SticksCell* cell8 = getCell(8)) {
                // Cell 8 gets its touch handling only now, so tapping it earlier in the lesson
                // does not turn it.
                addTouchEventsToSticksCell(cell8);
                showTappingHand(cell8->getPosition() + kTappingHandOffset);
            }
            break;
        default:
            // Step 3 shows nothing new. It only leaves a second between the last match and the
            // change of scene.
            scheduleOnce([this](float dt) { handleTutorialComplete(dt); }, kCompleteDelay, kCompleteKey);
            break;
    }
}

// Cells 3 and 5 both hold colour 2 at angle 2, and so does the offered piece, so dropping it on
// cell 4 completes the middle row. If the record cannot be read, the board stays empty and no
// piece is offered.
void TutorialScene::showFirstBoard() {
    const std::optional<SavedGame> board = readSavedGame(kFirstBoard);
    if (!board) return;
    // Stops at the shorter of the two lists, so a record with more or fewer cells than the board
    // stays in range.
    for (size_t i = 0; i < board->cells.size() && i < cells.size(); ++i) cells[i]->restoreSticks(board->cells[i]);
    if (!board->options.empty()) {
        if (SticksGroup* group = SticksGroup::restore(board->options.front(), optionPosition())) offerPiece(group, true);
    }
}

// Prepares the diagonal through cells 0, 4 and 8. The first piece carries colour 3 at angle 3 to
// cell 4 and the second piece carries the same to cell 0, while cell 8 holds its colour 3 at angle
// 2. Cell 8 therefore has to be turned before the diagonal matches.
void TutorialScene::showWholeBoard() {
    fillCell(0, kCell0);
    fillCell(8, kCell8);
    for (const auto& cell : cells) {
        cell->setVisible(true);
        AnimManager::getInstance()->createJellyEffect(cell.get(), 1, jellyScale());
    }
}

void TutorialScene::fillCell(int index, const char* records) {
    SticksCell* cell = getCell(index);
    if (!cell) return;
    // Unreadable records leave the cell as it was.
    if (const std::optional<board::Cell> sticks = readStickRecords(records)) cell->restoreSticks(*sticks);
}

void TutorialScene::fillOptions() {
    // One piece is on offer at a time. placeSticksGroup clears this flag before calling here,
    // otherwise no new piece would appear.
    if (optionShown) return;
    if (stepIndex == 1) {
        const std::optional<board::Cell> sticks = readStickRecords(kSecondPiece);
        // Unreadable records give a null group, so nothing is offered and optionShown stays false.
        if (SticksGroup* group = sticks ? SticksGroup::restore(board::Piece{*sticks}, optionPosition()) : nullptr)
            offerPiece(group, true);
        return;
    }
    // Past the lesson's pieces the player only watches: a dealt piece, but not draggable.
    if (SticksGroup* group = SticksGroup::create(getUsedColorSticksCount(), optionPosition(), kGameModeEndless))
        offerPiece(group, false);
}

// The name set here is how getOption finds the piece among the layer's children, so a piece added
// without it would not be found.
void TutorialScene::offerPiece(SticksGroup* group, bool draggable) {
    group->setName(kOptionName);
    mainLayer->addChild(group, kOptionZOrder);
    if (draggable) addTouchEventsToSticksGroup(group);
    AnimManager::getInstance()->createJellyEffect(group, 2, jellyScale());
    optionShown = true;
}

// The completed flag makes a repeated call harmless. The stored flag is written before the scene
// change, so it is already saved when home opens.
void TutorialScene::handleTutorialComplete(float) {
    if (completed) return;
    completed = true;
    GameManager* game = GameManager::getInstance();
    game->setTutorialCompleted();
    game->loadScene(HomeScene::createScene(), false);
}

void TutorialScene::showMovingHand(engine::Vec2 from, engine::Vec2 to) {
    // Remembered even when there is no hand sprite, and replaced by each new gesture, so
    // showHandAgain repeats the latest one.
    lastHand = [this, from, to] { showMovingHand(from, to); };
    if (!hand) return;
    // The previous gesture loops forever, so it must be stopped before a new one starts or both
    // would drive the sprite at once.
    hand->stopAllActions();
    hand->setScale(kHandRestScale);
    hand->setPosition(from);
    hand->setOpacity(0);
    hand->setRotation(kHandTilt);
    hand->setVisible(true);
    using namespace engine;
    // One round lasts 2.45 seconds: the hand fades in, shrinks to 0.85 as if pressing, moves for
    // 0.8 seconds, rests and fades out. Scale and position are reset while it is transparent, so
    // the jump back to the start is not seen.
    hand->runAction(RepeatForever::create(Sequence::create(
        FadeTo::create(0.25f, 255), MoveTo::create(0.15f, from), ScaleTo::create(0.15f, 0.85f), DelayTime::create(0.25f),
        MoveTo::create(0.8f, to), DelayTime::create(0.25f), DelayTime::create(0.25f), FadeTo::create(0.15f, 0),
        ScaleTo::create(0, kHandRestScale), Place::create(from), DelayTime::create(0.2f))));
}

void TutorialScene::showTappingHand(engine::Vec2 position) {
    lastHand = [this, position] { showTappingHand(position); };
    if (!hand) return;
    hand->stopAllActions();
    hand->setScale(kHandRestScale);
    hand->setPosition(position);
    // The tapping loop has no fade, so the opacity must be set to full here. A moving gesture
    // stopped halfway may have left the hand transparent.
    hand->setOpacity(255);
    hand->setRotation(kHandTilt);
    hand->setVisible(true);
    using namespace engine;
    // Each round lasts 0.8 seconds. Scale and tilt change together to suggest a press, then a
    // release, with a 0.25 second pause after each.
    hand->runAction(RepeatForever::create(Sequence::create(
        Spawn::create(ScaleTo::create(0.15f, 0.75f), RotateTo::create(0.15f, -30)), DelayTime::create(0.25f),
        Spawn::create(ScaleTo::create(0.15f, 0.85f), RotateTo::create(0.15f, kHandTilt)), DelayTime::create(0.25f))));
}

void TutorialScene::showHandAgain() {
    // Empty until the first gesture has been shown, in which case there is nothing to repeat.
    if (lastHand) lastHand();
}

engine::Vec2 TutorialScene::optionPosition() const { return {layout.columnX(1), optionRowY}; }

// Centred on the option row and shifted by the hand's offset, so the fingertip starts on the
// offered piece.
engine::Vec2 TutorialScene::handStart() const { return engine::Vec2(visibleSize.width / 2, optionRowY) + kMovingHandOffset; }

float TutorialScene::jellyScale() const { return screenShapeFor(screenHeightType).pieceScale; }

SticksCell* TutorialScene::getCell(int index) const { return play::cellAt(cells, index); }

int TutorialScene::getCellIndex(const SticksCell* cell) const { return play::indexOfCell(cells, cell); }

SticksGroup* TutorialScene::getOption() const {
    return dynamic_cast<SticksGroup*>(mainLayer->getChildByName(kOptionName));
}
