// The play scene's shell: the HUD and its buttons, the back action, notifications, the timed
// countdown, the endless level badge, and the popups that end or interrupt a game.
#include <algorithm>
#include <limits>

#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "game/ui/GameFonts.h"
#include "game/board/SticksCell.h"
#include "game/platform/PlatformBridge.h"
#include "game/play/GameScene.h"
#include "game/progress/GameManager.h"
#include "game/progress/SoundManager.h"
#include "game/screens/GameOverPopup.h"
#include "game/screens/HomeScene.h"
#include "game/screens/LeavePopup.h"
#include "game/screens/LevelUpPopup.h"
#include "game/screens/RateAppPopup.h"
#include "game/screens/StorePopup.h"
#include "game/ui/CButton.h"
#include "game/ui/CLabel.h"

namespace {
constexpr engine::Color3B kTextColor{114, 108, 96};
// The same three channels in one number, red highest: 0x72 is 114, 0x6C is 108 and 0x60 is 96.
// Change both constants together.
constexpr unsigned kTextPacked = 0x726C60;  // kTextColor
constexpr int kBackTint = 0xCBC0A8;         // 203, 192, 168
constexpr int kCrownTint = 0x52A89D;        // 82, 168, 157
constexpr int kCoinsTint = 0xDC6539;        // 220, 101, 57
constexpr engine::Color3B kAccentColor{224, 123, 0};
constexpr engine::Color3B kBadgeColor{169, 169, 169};
constexpr float kPressedScale = 1.05f;
// Shared by the level badge and the mode counter, which belong to different modes and so do not
// meet.
constexpr float kControlRightX = 635;
constexpr float kBadgeScale = 0.92f;
// Seconds for the ring's opening fill; kRingStep is the shorter time for a later gain.
constexpr float kRingFill = 0.5f;
constexpr float kRingStep = 0.1f;
// Asking on every launch would nag; every third one, once the game has had a fair try.
constexpr int kRatingLaunchStep = 3;

CLabel* makeLabel(const std::string& text, float size, const char* font) {
    CLabel* label = CLabel::create(text, size, font);
    // create may give null, which is passed on, so callers test the result before using it.
    if (label) label->setColor(kTextColor);
    return label;
}

// Wide integers: a damaged store may hold any XP.
float levelPercent(int xp, int maxXP) {
    // Avoids a division by zero, and an unusable maximum shows as an empty ring.
    if (maxXP <= 0) return 0;
    // Multiplying before dividing keeps the fraction: 30 of 40 gives 3000 / 40 = 75, while 30 / 40
    // alone would be 0. In a 32-bit int the product would overflow from about 21.5 million XP.
    const long long percent = static_cast<long long>(xp) * 100 / maxXP;
    return static_cast<float>(std::clamp(percent, 0LL, 100LL));
}

// Our coin glyph is wider than the room the price leaves it at some font sizes; it moves right
// just enough not to touch the last digit.
void keepCoinClearOfPrice(engine::Node* button) {
    constexpr float kGap = 2;
    const engine::Node* price = nullptr;
    engine::Node* coin = nullptr;
    // The button's large picture is also a child that is not a label. It is overwritten by the
    // coin because addHintButton adds the coin last, so that order must stay.
    for (engine::Node* child : button->getChildren()) {
        if (dynamic_cast<engine::Label*>(child))
            price = child;
        else
            coin = child;  // the last icon added
    }
    if (!price || !coin) return;
    // With the price ending at 80 and the coin starting at 79, the overlap is 80 + 2 - 79 = 3 and
    // the coin moves 3 to the right. A zero or negative result means the gap is already wide
    // enough.
    const float overlap = price->getBoundingBox().getMaxX() + kGap - coin->getBoundingBox().getMinX();
    if (overlap > 0) coin->setPosition(coin->getPosition() + engine::Vec2(overlap, 0));
}

// The badge's ring is the level-up popup's: the number fits it by the same rule.
void fitLevelNumber(engine::Label* label) { label->setScale(LevelUpPopup::fittedScale(label)); }
}  // namespace

// --- HUD ------------------------------------------------------------------------------------------

CButton* GameScene::makeHudButton(const std::string& name, const std::string& frame, int tint, float scale) {
    CButton* button = CButton::create(frame, tint, engine::TextureResType::Plist);
    if (!button) return nullptr;
    button->setScale(scale);
    button->setOverStateScale(kPressedScale);
    // The name decides what a click does, since onClick compares the sender's name with fixed
    // strings. A new button needs a branch there, or its click goes on to BaseScene.
    button->addClickListener([this](engine::Ref* sender) { onClick(sender); }, name);
    return button;
}

void GameScene::buildHeader() {
    const float t = headerLineY();
    LevelManager* levels = LevelManager::getInstance();
    // The names given here are how other methods find the labels again: "score" for flipScore and
    // scoreTarget, "high_score" and "coin" for onNewCustomEvent. Rename them in both places.
    auto addLabel = [this](const std::string& name, const std::string& text, float size, engine::Vec2 at) {
        if (CLabel* label = makeLabel(text, size, kBoldFont)) {
            label->setName(name);
            label->setPosition(at);
            headerBar->addChild(label);
        }
    };
    auto addButton = [this](const std::string& name, const std::string& frame, int tint, float scale, engine::Vec2 at) {
        // A button that cannot be created is left out and the rest of the header is still built.
        if (CButton* button = makeHudButton(name, frame, tint, scale)) {
            button->setPosition(at);
            headerBar->addChild(button);
        }
    };

    addButton("back", "back.png", kBackTint, 1.1f, {90, t});
    addLabel("score", std::to_string(levels->getScore(gameMode)), 44, {visibleSize.width / 2, t});
    addButton("crown", "crown.png", kCrownTint, 1.2f, {700, t + 13});
    addLabel("high_score", std::to_string(levels->getHighScore(gameMode)), 24, {700, t - 32});
    // The button is named "coins" and the label under it "coin". The difference matters, because
    // onNewCustomEvent must find the label and not the button.
    addButton("coins", "coin.png", kCoinsTint, 1.2f, {590, t + 13});
    addLabel("coin", std::to_string(GameManager::getInstance()->getCoins()), 24, {590, t - 32});
    if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(GameOverPopup::modeIconFrame(gameMode))) {
        icon->setColor(kAccentColor);
        icon->setPosition(230, t);
        headerBar->addChild(icon);
    }
}

void GameScene::buildControlRow() {
    addHintButton("rainbow_hint", {130, 130}, 160, "magic_stick.png", 0.46f, 0.67f);
    addHintButton("grenade_hint", {190, 130}, 300, "grenade.png", 0.44f, 0.58f);
    if (gameMode == kGameModeEndless) buildLevelBadge();
    // The endless mode shows its level instead and gets no counter.
    if (gameMode == kGameModeMoves || gameMode == kGameModeTimed) buildModeCounter();
}

void GameScene::addHintButton(const std::string& name, engine::Size size, float x, const std::string& icon, float priceX,
                              float coinX) {
    CButton* button = makeHudButton(name, "square.png", -1, jellyScale());
    if (!button) return;
    button->setScale9Enabled(true);
    button->setContentSize(size);
    // Only the decorations show, yet the whole square takes touches.
    button->setOpacity(0);
    button->addIcon(icon, kTextPacked, {0.5f, 0.5f}, {0.5f, 0.5f});
    // The text is the hint's price; priceX differs between the two hints and places it beside the
    // coin.
    button->addText(std::to_string(kHintPrice), kTextPacked, 22, kBoldFont, {priceX, 0.05f}, {0.5f, 0.5f},
                    engine::TextHAlignment::Center);
    button->addIcon("coin_char.png", kTextPacked, {coinX, 0.05f}, {0.5f, 0.5f});
    // Called once both the price and the coin are on the button, since it does nothing when either
    // is absent.
    keepCoinClearOfPrice(button);
    button->setPosition(x, controlRowY);
    mainLayer->addChild(button);
}

void GameScene::buildLevelBadge() {
    engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName("level_outline.png");
    // Without the badge there is no ring or number either. handleXPIncreased copes with that, as
    // it tests both lookups for null.
    if (!badge) return;
    badge->setColor(kBadgeColor);
    badge->setScale(jellyScale() * kBadgeScale);
    badge->setPosition(kControlRightX, controlRowY - 15);
    mainLayer->addChild(badge, 1);
    // Children are placed in the badge's own units, before its scale applies, so the unscaled
    // content size is the right measure.
    const engine::Size size = badge->getContentSize();

    LevelManager* levels = LevelManager::getInstance();
    if (CLabel* title = makeLabel("Lvl", 26, kBoldFont)) {
        title->setPosition(size.width * 0.5f, size.height * 0.66f);
        badge->addChild(title);
    }
    if (CLabel* level = makeLabel(std::to_string(levels->getLevel()), 32, kBoldFont)) {
        // The number and the ring hang under the badge and not directly under mainLayer, so
        // handleXPIncreased looks for these names recursively.
        level->setName("level_num");
        level->setPosition(size.width * 0.5f, size.height * 0.40f);
        // The scale depends on the text, so it is fitted after the number is set.
        fitLevelNumber(level);
        badge->addChild(level);
    }
    engine::Sprite* ringImage = engine::Sprite::createWithSpriteFrameName("level_outline2.png");
    // The timer is created only from an image that loaded; otherwise the badge stays without a
    // ring.
    if (engine::ProgressTimer* ring = ringImage ? engine::ProgressTimer::create(ringImage) : nullptr) {
        ring->setName("progress");
        ring->setColor(kAccentColor);
        ring->setPosition(size.width * 0.5f, size.height * 0.5f);
        // Starts empty so that the fill is seen to run: with 30 XP of 40 it grows from 0 to 75
        // percent.
        ring->setPercentage(0);
        const int maxXP = LevelManager::getMaxLevelXP(levels->getLevel());
        ring->runAction(engine::ProgressTo::create(kRingFill, levelPercent(levels->getLevelXP(), maxXP)));
        badge->addChild(ring);
    }
}

void GameScene::buildModeCounter() {
    const bool timed = gameMode == kGameModeTimed;
    if (CLabel* title = makeLabel(timed ? "TIME" : "MOVES", 24, kRegularFont)) {
        title->setPosition(kControlRightX, controlRowY + 2);
        mainLayer->addChild(title);
    }
    if (CLabel* value = makeLabel(std::to_string(timed ? secondsLeft : movesLeft), 34, kBoldFont)) {
        // Added directly to mainLayer, so updateModeValue finds it without a recursive search.
        value->setName("mode_value");
        value->setPosition(kControlRightX, controlRowY - 30);
        mainLayer->addChild(value);
    }
}

void GameScene::updateModeValue(int value) {
    // In a mode without a counter the lookup gives null and the call does nothing.
    if (auto* label = dynamic_cast<engine::Label*>(mainLayer->getChildByName("mode_value")))
        label->setString(std::to_string(value));
}

// --- input ----------------------------------------------------------------------------------------

void GameScene::onClick(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // A null sender, or one that is not a node, gets an empty name and so ends in the BaseScene
    // branch.
    const std::string name = node ? node->getName() : std::string();
    if (name == "back") {
        onActionBack();
    } else if (name == "crown") {
        PCShowLeaderboard();
    } else if (name == "coins") {
        openStore();
    } else if (name == "rainbow_hint") {
        useMagicHint();
    } else if (name == "grenade_hint") {
        // This press only switches the mode on. The grenade itself is used when an armed cell is
        // tapped, through useGrenadeHint.
        setGrenadeHintEnbaled(true);
    } else if (name == "grenade_hint_exit") {
        SoundManager::getInstance()->playSound("click.mp3");
        setGrenadeHintEnbaled(false);
    } else {
        BaseScene::onClick(sender);
    }
}

void GameScene::onNewCustomEvent(std::string name) {
    // Stays null for other events and for a missing label, so nothing is written in either case.
    // The event carries just a name; the value is read from the manager.
    engine::Label* label = nullptr;
    std::string text;
    if (name == GameManager::kNotifCoinsChanged) {
        label = dynamic_cast<engine::Label*>(headerBar->getChildByName("coin"));
        text = std::to_string(GameManager::getInstance()->getCoins());
    } else if (name == GameManager::kNotifNewHighScore) {
        label = dynamic_cast<engine::Label*>(headerBar->getChildByName("high_score"));
        text = std::to_string(LevelManager::getInstance()->getHighScore(gameMode));
    }
    if (label) label->setString(text);
}

void GameScene::onBackButtonPressed() { onActionBack(); }

void GameScene::onActionBack() {
    SoundManager::getInstance()->playSound("click.mp3");
    // In grenade mode the back action leaves that mode and nothing more; a second press is needed
    // to leave the game.
    if (isGrenadeModeOn()) {
        setGrenadeHintEnbaled(false);
        return;
    }
    if (gameMode == kGameModeEndless) {
        // No question asked: the board is saved as the scene is left.
        GameManager::getInstance()->loadScene(HomeScene::createScene(), false);
        return;
    }
    // The other modes ask first, so the popup decides what follows and the scene stays for now.
    prepareOverlayForPopup();
    if (LeavePopup* popup = LeavePopup::createPopup(this)) popup->show();
}

// --- the run of a game ----------------------------------------------------------------------------

void GameScene::updateTime(float) {
    // The old value is tested below so the label never goes under zero. From 1, the count becomes
    // 0, the label shows 0 and the game-over check runs in the same tick; from 0 the count would
    // become -1 and the label is left alone.
    const int v = secondsLeft;
    secondsLeft = v - 1;
    if (v > 0) updateModeValue(secondsLeft);
    if (secondsLeft < 1) {
        // Stopped before the check, so no further tick lowers the count.
        unschedule(kUpdateTimeKey);
        checkGameOver(0);
    }
}

void GameScene::handleXPIncreased() {
    LevelManager* levels = LevelManager::getInstance();
    // The gain is stored first, so the XP read below already includes it.
    levels->incrXP();
    auto* progress = dynamic_cast<engine::ProgressTimer*>(mainLayer->findChildByNameRecursive("progress"));
    const int x = levels->getLevelXP();
    const int m = LevelManager::getMaxLevelXP(levels->getLevel());
    // Reaching the maximum is not enough: with a maximum of 40, 40 XP fills the ring to 100
    // percent, and 41 raises the level and restarts at 0.
    if (x > m) {
        // A damaged store may hold the largest level; it stays there rather than wrapping.
        const int level = levels->getLevel();
        levels->setLevel(level == std::numeric_limits<int>::max() ? level : level + 1);
        levels->setLevelXP(0);
        if (auto* levelNum = dynamic_cast<engine::Label*>(mainLayer->findChildByNameRecursive("level_num"))) {
            levelNum->setString(std::to_string(levels->getLevel()));
            // The new number may be wider, as from 9 to 10, so it is fitted again.
            fitLevelNumber(levelNum);
        }
        if (progress) {
            // The opening fill or the last step may still run and would undo the reset.
            progress->stopAllActions();
            progress->setPercentage(0);
        }
        // Comes last, when the stored level and the badge already show the new state.
        showLevelUp();
    } else if (progress) {
        progress->runAction(engine::ProgressTo::create(kRingStep, levelPercent(x, m)));
    }
}

void GameScene::showGameOver(int score, const std::string& reason) {
    // Kept even when the popup cannot be created.
    gameOverReason = reason;
    prepareOverlayForPopup();
    if (GameOverPopup* popup = GameOverPopup::createPopup(this, gameMode, score, reason)) popup->show();
}

void GameScene::showLevelUp() {
    prepareOverlayForPopup();
    if (LevelUpPopup* popup = LevelUpPopup::createPopup(this)) popup->show();
}

void GameScene::openStore() {
    prepareOverlayForPopup();
    if (StorePopup* popup = StorePopup::createPopup(this)) popup->show();
}

// A popup clears the overlay as it arrives; cells raised there for the grenade would be torn
// off the board with their touch handling, so grenade mode ends first.
void GameScene::prepareOverlayForPopup() {
    // Tested first, so callers may use this whether or not the mode is on.
    if (isGrenadeModeOn()) setGrenadeHintEnbaled(false);
}

// --- asking for a rating --------------------------------------------------------------------------

bool GameScene::shouldAskForRating(int sessionCount, bool rateButtonUsed) {
    // Sessions 3, 6 and 9 ask; 4 and 5 do not. The lower bound is needed because 0 also leaves no
    // remainder.
    return !rateButtonUsed && sessionCount >= kRatingLaunchStep && sessionCount % kRatingLaunchStep == 0;
}

void GameScene::askForRating() {
    GameManager* manager = GameManager::getInstance();
    if (!manager->isRateAppDecided()) {
        // Marked as decided before the choice is made, so a later call skips the choice whichever
        // way it went.
        manager->setRateAppDecided();
        if (shouldAskForRating(manager->getUserSession(), manager->isRateAppBtnClicked())) manager->setShowRateApp(true);
    }
    if (!manager->getShowRateApp()) return;
    // Cleared before the popup opens, so the next call does not show it again.
    manager->setShowRateApp(false);
    prepareOverlayForPopup();
    if (RateAppPopup* popup = RateAppPopup::createPopup(this, "game_scene")) popup->show();
}
