/*
 * Builds the level-up popup and runs its ring animation. init sets up the content layer, then
 * addElements fills it and leaves the ring and the number label in their fields, and
 * startRingAnimation gives both their timed actions. The score, the best score and the level come
 * from LevelManager, with the level read twice: once for the old number while building and again
 * when the number flips. Either field may stay null if its node cannot be created, and that part
 * of the animation is then skipped.
 */
#include "game/screens/LevelUpPopup.h"

#include <new>

#include "engine/Actions.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/LevelManager.h"
#include "game/screens/BaseScene.h"
#include "game/ui/CLabel.h"
#include "game/ui/GameFonts.h"

using namespace engine;

namespace {
constexpr const char* kRingFrame = "level_outline.png";
constexpr Color3B kTitleColor{220, 101, 57};
constexpr Color3B kOrange{224, 123, 0};
constexpr Color3B kRingBackColor{169, 169, 169};
constexpr Color3B kScoreColor{239, 218, 185};
constexpr float kRingScale = 2.0f;
}  // namespace

LevelUpPopup::LevelUpPopup() : FullScreenPopup("levelup.mp3") {}

LevelUpPopup* LevelUpPopup::createPopup(BaseScene* scene) {
    return createAndInit(new (std::nothrow) LevelUpPopup(), scene);
}

// Works on the unscaled content width, so the label's current scale does not matter: a width of
// 157 gives 78.5 / 157 = 0.5, a width of 60 gives 1. A null label counts as width 0 and also gives
// 1.
float LevelUpPopup::fittedScale(const Label* label) {
    const float width = label ? label->getContentSize().width : 0;
    return width > kLevelNumberMaxWidth ? kLevelNumberMaxWidth / width : 1.0f;
}

bool LevelUpPopup::init(BaseScene* owner) {
    if (!initFullScreen(owner)) return false;
    addElements();
    // Must follow addElements, which sets the ring and levelNumber fields used here.
    startRingAnimation();
    return true;
}

void LevelUpPopup::addElements() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float k = layoutDrop(screenHeightType);
    // The texts and buttons below the ring are placed from this point: with h = 1280 and k = 0 it
    // is 818.4, and the score label lands at 638.4.
    const float p = h * 0.78f - k - 180;  // the centre of the ring
    auto addLabel = [this](const std::string& text, float size, Color3B color, Vec2 at) {
        if (CLabel* label = CLabel::create(text, size, kBoldFont)) {
            label->setColor(color);
            label->setPosition(at);
            addElement(label);
        }
    };

    addBackButton();
    addLabel("Level Up!", 78, kTitleColor, {w * 0.5f, h * 0.88f - k});
    if (Sprite* icon = Sprite::createWithSpriteFrameName("infinity.png")) {
        icon->setColor(kOrange);
        icon->setPosition(w * 0.5f, h * 0.78f - k);
        icon->setScale(1.2f);
        addElement(icon);
    }
    addRing(w * 0.5f, p);

    LevelManager* levels = LevelManager::getInstance();
    addLabel("Score - " + std::to_string(levels->getScore(kGameModeEndless)), 40, kScoreColor, {w * 0.5f, p - 180});
    addLabel("Best - " + std::to_string(levels->getHighScore(kGameModeEndless)), 40, kScoreColor, {w * 0.5f, p - 240});

    addLeaderboardButton({w * 0.5f, p - 440});
    addContinueButton({w * 0.5f, p - 590}, 38);
}

void LevelUpPopup::addRing(float x, float y) {
    if (Sprite* fill = Sprite::createWithSpriteFrameName(kRingFrame)) {
        fill->setColor(kOrange);
        ring = ProgressTimer::create(fill);
    }
    if (ring) {
        ring->setType(ProgressTimer::Type::Radial);
        ring->setPercentage(100);
        ring->setPosition(x, y);
        ring->setScale(kRingScale);
        // Added before the grey ring, so it fades in first, yet its z of 1 keeps it drawn on top.
        // As it drains, the grey ring of the same size shows through.
        addElement(ring, 1);
    }

    Sprite* back = Sprite::createWithSpriteFrameName(kRingFrame);
    if (!back) return;
    back->setColor(kRingBackColor);
    back->setPosition(x, y);
    back->setScale(kRingScale);
    // The caption and the number are children of this sprite, not elements of their own, so they
    // fade in only because its opacity passes down to them.
    back->setCascadeOpacityEnabled(true);
    addElement(back, 0);

    if (CLabel* caption = CLabel::create("Lvl", 20, kBoldFont)) {
        caption->setColor(kOrange);
        caption->setNormalizedPosition({0.5f, 0.66f});
        back->addChild(caption);
    }
    // The level before this one; it turns into the new level once the ring has drained.
    if (CLabel* number = CLabel::create(std::to_string(LevelManager::getInstance()->getLevel() - 1), 32, kBoldFont)) {
        number->setColor(kOrange);
        number->setNormalizedPosition({0.5f, 0.4f});
        number->setScale(fittedScale(number));
        back->addChild(number);
        levelNumber = number;
    }
}

// Two sequences run side by side. The ring waits 1 s and drains from 100 to 0 by 2 s; the number
// waits those same 2 s, shrinks to nothing by 2.1 s, changes its text and has grown back by 2.2 s.
// The number's delay is the sum of the ring's two times, so changing either keeps them in step.
void LevelUpPopup::startRingAnimation() {
    if (ring) {
        ring->runAction(Sequence::create(DelayTime::create(kRingDelay), ProgressTo::create(kRingDrain, 0)));
    }
    if (!levelNumber) return;
    Label* number = levelNumber;
    auto turnIntoNewLevel = CallFunc::create([number] {
        // The text changes while the scale is 0, so the swap is not seen, and before fittedScale
        // is called, so the new number's width is the one measured.
        number->setString(std::to_string(LevelManager::getInstance()->getLevel()));
        // Grows back to the fitted scale, not to 1, so a long number still fits the ring.
        number->runAction(ScaleTo::create(kNumberFlip, fittedScale(number)));
    });
    number->runAction(Sequence::create(DelayTime::create(kRingDelay + kRingDrain), ScaleTo::create(kNumberFlip, 0),
                                       turnIntoNewLevel));
}

void LevelUpPopup::onHide() {
    if (clickedButtonName == "leaderboard") PCShowLeaderboard();
}
