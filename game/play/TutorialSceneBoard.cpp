// The tutorial's board: dragging its pieces onto the one accepted cell, placing them, tapping
// cell 8, and the short match check.
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/BoardRules.h"
#include "game/play/LineEffects.h"
#include "game/play/TutorialScene.h"
#include "game/progress/SoundManager.h"
#include "game/ui/AnimManager.h"

namespace {
// A tap's jitter stays below this; only a longer move lifts a piece.
constexpr float kLiftThreshold = 5;
// A lifted piece rides this far above the finger, so the finger does not hide it.
constexpr float kLiftGap = 50;
constexpr float kLiftDuration = 0.05f;
constexpr int kDraggedZOrder = 2;
constexpr int kRowAngle = 2;
constexpr int kMainDiagonalAngle = 3;
constexpr float kStepAfterMatch = 1.2f;
constexpr float kStepAfterSecondPiece = 0.4f;

bool containsLocal(const engine::Node* node, engine::Vec2 world) {
    const engine::Vec2 p = node->convertToNodeSpace(world);
    const engine::Size& size = node->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
}

engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }
}  // namespace

int TutorialScene::canRotateToPlace(const SticksCell* cell, const SticksGroup* group) {
    return play::canRotateToPlace(cell, group);
}

bool TutorialScene::isColorsMatched(const std::vector<int>& colors) { return play::isColorsMatched(colors); }

ColorCounts TutorialScene::getUsedColorSticksCount() const {
    ColorCounts counts;
    for (const auto& cell : cells) {
        for (int angle = 0; angle < Stick::kAngleCount; ++angle) {
            const int color = cell->getStickColor(angle);
            if (color == Stick::kNoColor || color == Stick::kMagicColor) continue;
            ++counts[color];
        }
    }
    return counts;
}

void TutorialScene::addTouchEventsToSticksGroup(SticksGroup* group) {
    if (!group) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBeganOnSticksGroup(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMovedOnSticksGroup(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEndedOnSticksGroup(t, e); };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelledOnSticksGroup(t, e); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, group);
}

bool TutorialScene::onTouchBeganOnSticksGroup(engine::Touch* touch, engine::Event* event) {
    auto* group = dynamic_cast<SticksGroup*>(event->getCurrentTarget());
    if (!group || !group->isIdle || !containsLocal(group, touch->getLocation())) return false;
    if (hand) hand->setVisible(false);
    group->isLifted = false;
    group->setLocalZOrder(kDraggedZOrder);
    return true;
}

void TutorialScene::onTouchMovedOnSticksGroup(engine::Touch* touch, engine::Event* event) {
    auto* group = dynamic_cast<SticksGroup*>(event->getCurrentTarget());
    if (!group) return;
    if (touch->getStartLocation().distance(touch->getLocation()) <= kLiftThreshold) return;

    if (!group->isLifted) {
        const float yLocal = group->convertToNodeSpace(touch->getLocation()).y;
        group->runAction(engine::MoveBy::create(kLiftDuration, {0, yLocal + kLiftGap}));
        group->isLifted = true;
        SoundManager::getInstance()->playSound("stick_move.mp3");
        return;
    }
    group->setPosition(group->getPosition() + touch->getDelta());
}

void TutorialScene::onTouchEndedOnSticksGroup(engine::Touch*, engine::Event* event) {
    auto* group = dynamic_cast<SticksGroup*>(event->getCurrentTarget());
    if (!group) return;
    if (!group->isLifted) {
        // A tap on the piece hid the hand; without it the player would be left with no hint.
        showHandAgain();
        return;
    }
    if (SticksCell* target = findPlaceForMovedSticks(group)) {
        placeSticksGroup(group, target);
        return;
    }
    group->moveToStartPos();
    SoundManager::getInstance()->playSound("stick_move.mp3");
    showHandAgain();
}

void TutorialScene::onTouchCancelledOnSticksGroup(engine::Touch*, engine::Event* event) {
    auto* group = dynamic_cast<SticksGroup*>(event->getCurrentTarget());
    if (!group) return;
    if (group->isLifted) {
        // Left where the finger was taken away, the piece would hang over the board.
        group->moveToStartPos();
        SoundManager::getInstance()->playSound("stick_move.mp3");
    }
    showHandAgain();
}

SticksCell* TutorialScene::findPlaceForMovedSticks(SticksGroup* group) {
    SticksCell* cell = getCell(getAcceptedCellIndex());
    if (!cell || !group || !cell->getBoundingBox().containsPoint(group->getPosition())) return nullptr;
    const int k = canRotateToPlace(cell, group);
    if (k < 0) return nullptr;
    group->rotateWhileMove(k);
    return cell;
}

void TutorialScene::placeSticksGroup(SticksGroup* group, SticksCell* cell) {
    if (!group || !cell) return;
    // The piece is removed below while its own touch handler may still be running.
    engine::RefPtr<SticksGroup> keepAlive(group);
    dispatcher()->removeEventListenersForTarget(group);
    optionShown = false;
    for (int angle = 0; angle < Stick::kAngleCount; ++angle) {
        if (Stick* stick = group->getStick(angle)) cell->addStick(stick);
    }
    group->sticks.clear();
    group->removeFromParent();

    AnimManager::getInstance()->createJellyEffect(cell, 1, jellyScale());
    handleStickCellUpdated(cell);
    fillOptions();
    SoundManager::getInstance()->playSound("stick_place.mp3");
    if (stepIndex == 2) scheduleOnce([this](float dt) { showTutorial(dt); }, kStepAfterSecondPiece, kShowTutorialKey);
}

void TutorialScene::addTouchEventsToSticksCell(SticksCell* cell) {
    if (!cell) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, cell](engine::Touch* touch, engine::Event*) {
        if (!cell->isIdle || !containsLocal(cell, touch->getLocation())) return false;
        if (hand) hand->setVisible(false);
        return true;
    };
    listener->onTouchEnded = [this, cell](engine::Touch* touch, engine::Event*) {
        if (!containsLocal(cell, touch->getLocation())) {
            showHandAgain();
            return;
        }
        cell->rotate();
        handleStickCellUpdated(cell);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, cell);
}

void TutorialScene::handleStickCellUpdated(SticksCell* cell) {
    const int k = getCellIndex(cell);
    if (k < 0) return;
    const int row = k / kBoardSize;
    const int column = k % kBoardSize;

    auto colorsAt = [this](const std::vector<int>& line, int angle) {
        std::vector<int> colors;
        for (int index : line) colors.push_back(cells[index]->getStickColor(angle));
        return colors;
    };
    std::vector<int> line = {getVtrPos(row, 0), getVtrPos(row, 1), getVtrPos(row, 2)};
    int angle = kRowAngle;
    bool matched = isColorsMatched(colorsAt(line, angle));
    if (!matched && row == column) {
        line = {0, 4, 8};
        angle = kMainDiagonalAngle;
        matched = isColorsMatched(colorsAt(line, angle));
    }
    if (!matched) return;

    handleSticksMatched(line, angle);
    tutorialScore += kPointsPerMatch;
    if (engine::Node* label = headerBar->getChildByName("score")) {
        play::flipScoreLabel(label, [this, label] {
            if (auto* text = dynamic_cast<engine::Label*>(label)) text->setString(std::to_string(tutorialScore));
        });
    }
}

void TutorialScene::handleSticksMatched(const std::vector<int>& cellIndices, int angle) {
    std::vector<SticksCell*> line;
    for (int index : cellIndices) line.push_back(getCell(index));
    play::clearLine(mainLayer, this, line, angle, play::scoreTarget(mainLayer, headerBar));
    if (stepIndex == 1 || stepIndex == 3)
        scheduleOnce([this](float dt) { showTutorial(dt); }, kStepAfterMatch, kShowTutorialKey);
}
