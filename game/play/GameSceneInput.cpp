// Dragging offered pieces onto cells, the hover turn, the drop and tapping cells to turn them.
#include "engine/Actions.h"
#include "engine/Director.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/BoardRules.h"
#include "game/play/GameScene.h"
#include "game/progress/SoundManager.h"
#include "game/ui/AnimManager.h"

namespace {
// A tap's jitter stays below this; only a longer move lifts a piece.
constexpr float kLiftThreshold = 5;
// A lifted piece rides this far above the finger, so the finger does not hide it.
constexpr float kLiftGap = 50;
constexpr float kLiftDuration = 0.05f;
constexpr float kHoverDelay = 0.5f;
constexpr int kDraggedZOrder = 2;

bool containsLocal(const engine::Node* node, engine::Vec2 world) {
    const engine::Vec2 p = node->convertToNodeSpace(world);
    const engine::Size& size = node->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
}

bool boxContains(const engine::Node* node, engine::Vec2 point) { return node->getBoundingBox().containsPoint(point); }

engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }
}  // namespace

int GameScene::canRotateToPlace(const SticksCell* cell, const SticksGroup* group) {
    return play::canRotateToPlace(cell, group);
}

void GameScene::addTouchEventsToSticksGroup(SticksGroup* group) {
    if (!group) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBeganOnSticksGroup(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMovedOnSticksGroup(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEndedOnSticksGroup(t, e); };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelledOnSticksGroup(t, e); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, group);
}

bool GameScene::onTouchBeganOnSticksGroup(engine::Touch* touch, engine::Event* event) {
    auto* group = dynamic_cast<SticksGroup*>(event->getCurrentTarget());
    if (!group || !group->isIdle || !containsLocal(group, touch->getLocation())) return false;
    group->isLifted = false;
    group->setLocalZOrder(kDraggedZOrder);
    return true;
}

void GameScene::onTouchMovedOnSticksGroup(engine::Touch* touch, engine::Event* event) {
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
    if (!group->isIdle) return;
    for (const auto& cell : cells) {
        if (!boxContains(cell.get(), group->getPosition())) continue;
        if (cell.get() == hoverCell && group == hoverGroup) continue;
        hoverCell = cell.get();
        hoverGroup = group;
        scheduleOnce([this](float dt) { rotateSticksGroup(dt); }, kHoverDelay, kRotateGroupKey);
    }
}

void GameScene::rotateSticksGroup(float) {
    if (!hoverCell || !hoverGroup) return;
    if (!boxContains(hoverCell, hoverGroup->getPosition())) return;
    const int k = canRotateToPlace(hoverCell, hoverGroup);
    if (k >= 1) hoverGroup->rotateWhileMove(k);
}

void GameScene::onTouchEndedOnSticksGroup(engine::Touch*, engine::Event* event) {
    auto* group = dynamic_cast<SticksGroup*>(event->getCurrentTarget());
    hoverCell = nullptr;
    hoverGroup = nullptr;
    if (!group || !group->isLifted) return;

    if (SticksCell* target = findPlaceForMovedSticks(group)) {
        placeSticksGroup(group, target);
    } else {
        group->moveToStartPos();
        SoundManager::getInstance()->playSound("stick_move.mp3");
    }
}

void GameScene::onTouchCancelledOnSticksGroup(engine::Touch*, engine::Event* event) {
    auto* group = dynamic_cast<SticksGroup*>(event->getCurrentTarget());
    hoverCell = nullptr;
    hoverGroup = nullptr;
    if (!group || !group->isLifted) return;
    // Left where the finger was taken away, the piece would hang over the board.
    group->moveToStartPos();
    SoundManager::getInstance()->playSound("stick_move.mp3");
}

SticksCell* GameScene::findPlaceForMovedSticks(SticksGroup* group) {
    for (const auto& cell : cells) {
        if (!boxContains(cell.get(), group->getPosition())) continue;
        const int k = canRotateToPlace(cell.get(), group);
        if (k < 0) continue;
        group->rotateWhileMove(k);
        return cell.get();
    }
    return nullptr;
}

void GameScene::placeSticksGroup(SticksGroup* group, SticksCell* cell) {
    if (!group || !cell) return;
    // The piece is removed below while its own touch handler may still be running.
    engine::RefPtr<SticksGroup> keepAlive(group);
    dispatcher()->removeEventListenersForTarget(group);
    const int slot = group->getTag();
    if (slot >= 0 && slot < kOptionCount) optionSlotFilled[slot] = false;
    for (int angle = 0; angle < Stick::kAngleCount; ++angle) {
        if (Stick* stick = group->getStick(angle)) cell->addStick(stick);
    }
    group->sticks.clear();
    group->removeFromParent();

    AnimManager::getInstance()->createJellyEffect(cell, 1, jellyScale());
    handleStickCellUpdated(cell);
    fillOptions();
    if (gameMode == kGameModeEndless) handleXPIncreased();
    SoundManager::getInstance()->playSound("stick_place.mp3");
}

void GameScene::addTouchEventsToSticksCell(SticksCell* cell) {
    if (!cell) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [cell](engine::Touch* touch, engine::Event*) {
        return cell->isIdle && containsLocal(cell, touch->getLocation());
    };
    listener->onTouchEnded = [this, cell](engine::Touch* touch, engine::Event*) {
        if (containsLocal(cell, touch->getLocation())) {
            if (cell->isGrenadeArmed) {
                useGrenadeHint(cell);
                return;
            }
            cell->rotate();
            handleStickCellUpdated(cell);
        }
        hoverCell = nullptr;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, cell);
}
