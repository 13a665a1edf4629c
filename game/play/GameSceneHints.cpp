// The two hints bought with coins: the magic stick that replaces an offered piece, and the
// grenade that empties one board cell.
#include <algorithm>

#include "engine/Log.h"
#include "engine/Random.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/play/GameScene.h"
#include "game/progress/GameManager.h"
#include "game/progress/SoundManager.h"
#include "game/ui/AnimManager.h"
#include "game/ui/CButton.h"

namespace {
// The magic piece sits this far either side of the centre, a little outside the usual slots.
constexpr float kMagicPieceOffsetX = 120;
constexpr int kExitTint = 0xCBC0A8;  // 203, 192, 168
constexpr uint8_t kGrenadeDimOpacity = 200;
constexpr int kCellZOrder = 0;

bool canAffordHint() { return GameManager::getInstance()->getCoins() >= GameScene::kHintPrice; }

// Re-parents without clean-up, so the cell keeps its touch handling, wobble and shake.
void moveCell(SticksCell* cell, engine::Node* to) {
    engine::RefPtr<SticksCell> hold(cell);
    const engine::Vec2 world = cell->getParent()->convertToWorldSpace(cell->getPosition());
    cell->removeFromParentAndCleanup(false);
    to->addChild(cell, kCellZOrder);
    cell->setPosition(to->convertToNodeSpace(world));
}
}  // namespace

bool GameScene::isGrenadeModeOn() const {
    for (const auto& cell : cells)
        if (cell->isGrenadeArmed()) return true;
    return false;
}

void GameScene::useMagicHint() {
    if (!canAffordHint()) {
        openStore();
        return;
    }
    for (const std::optional<board::Piece>& piece : getGame().pieces)
        if (piece && piece->isMagic()) return;

    const model::Step step = recorder.useMagic(frame, engine::Random::generator());
    if (!step.done || !step.dealt) return;
    placeMagicPiece(*step.dealt);
    GameManager::getInstance()->addCoins(-kHintPrice, true);
    SoundManager::getInstance()->playSound("click.mp3");
}

void GameScene::placeMagicPiece(const model::Deal& deal) {
    const int slot = deal.slot;
    const float x = visibleSize.width / 2 + (slot == 0 ? -kMagicPieceOffsetX : kMagicPieceOffsetX);
    if (SticksGroup* old = getOptionPiece(slot)) {
        // A pending hover turn must not reach the piece once it is gone.
        if (hoverGroup == old) {
            unschedule(kRotateGroupKey);
            hoverGroup = nullptr;
            hoverCell = nullptr;
        }
        old->removeFromParent();
    }
    SticksGroup* magic = SticksGroup::restore(deal.piece, {x, optionRowY});
    if (!magic) {
        engine::logError("play", "cannot make the magic stick");
        return;
    }
    magic->setScale(jellyScale());
    offerPiece(magic, slot, 1);
}

void GameScene::setGrenadeHintEnbaled(bool enabled) {
    if (enabled)
        enterGrenadeMode();
    else
        leaveGrenadeMode();
}

void GameScene::enterGrenadeMode() {
    if (!canAffordHint()) {
        openStore();
        return;
    }
    if (isGrenadeModeOn()) return;
    const bool anySticks = std::any_of(cells.begin(), cells.end(), [](const auto& cell) { return !cell->isEmpty(); });
    if (!anySticks) return;
    engine::ImageView* overlay = getOverlayLayer();
    // A popup still sliding out owns the overlay until it is gone.
    if (overlay->getChildrenCount() > 0) return;

    for (const auto& cell : cells)
        if (!cell->isEmpty()) moveCell(cell.get(), overlay);

    if (CButton* exit = makeHudButton("grenade_hint_exit", "back.png", kExitTint, 1.0f)) {
        exit->setPosition(overlay->convertToNodeSpace({90, headerButtonY}));
        overlay->addChild(exit);
    }
    // A fade left running by the last popup would undo the dimming.
    overlay->stopAllActions();
    overlay->setOpacity(kGrenadeDimOpacity);
    overlay->setTouchEnabled(true);
    SoundManager::getInstance()->playSound("click.mp3");
    for (const auto& cell : cells) cell->setGrenadeEnabled(true);
}

void GameScene::leaveGrenadeMode() {
    bool raised = false;
    for (const auto& cell : cells) {
        if (overlayLayer && cell->getParent() == overlayLayer) {
            moveCell(cell.get(), mainLayer);
            raised = true;
        }
    }
    // Without grenade mode the overlay belongs to the popups; it is left alone.
    if (raised && overlayLayer) {
        overlayLayer->removeAllChildrenWithCleanup(true);
        overlayLayer->setOpacity(0);
        overlayLayer->setTouchEnabled(false);
    }
    for (const auto& cell : cells) cell->setGrenadeEnabled(false);
}

void GameScene::useGrenadeHint(SticksCell* cell) {
    if (!cell || getCellIndex(cell) < 0) return;
    setGrenadeHintEnbaled(false);
    // The balance is looked at again: it may have changed since grenade mode began.
    if (!canAffordHint()) {
        openStore();
        return;
    }
    if (!recorder.useGrenade(frame, getCellIndex(cell)).done) return;
    for (int angle = 0; angle < Stick::kAngleCount; ++angle) {
        Stick* stick = cell->getStick(angle);
        if (!stick) continue;
        const bool magic = stick->getStickColor() == Stick::kMagicColor;
        stick->showShatterEffect(magic ? Stick::kMagicEffectColor : stick->getColor());
        cell->removeStick(angle);
    }
    AnimManager::getInstance()->createJellyEffect(cell, 1, jellyScale());
    GameManager::getInstance()->addCoins(-kHintPrice, true);
    SoundManager::getInstance()->playSound("explode.mp3");
}
