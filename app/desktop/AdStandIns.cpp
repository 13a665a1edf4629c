/*
 * Plays adverts with overlay nodes: a banner on the director's overlay root and full-screen cards
 * for the interstitial and the rewarded video. An interstitial goes from None through Loading to
 * Loaded, and showing it brings it back to None. Opening a card calls cover() and its onClosed
 * calls uncover(); the two share a count, so the running scene pauses with the first card and
 * resumes with the last. A video pays through finishRewardedVideo(), reached by countdown or from
 * outside, while closeVideoEarly() drops the card unpaid.
 */
#include "app/desktop/AdStandIns.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/TreePause.h"

using namespace engine;

namespace app::desktop {
namespace {

constexpr const char* kModule = "desktop";
constexpr const char* kLoadKey = "interstitialLoaded";
constexpr const char* kCloseKey = "interstitialClose";
constexpr const char* kCountdownKey = "videoCountdown";
constexpr float kFallbackBannerHeight = 100;

constexpr Color4B kBannerColor{150, 142, 128, 255};
constexpr Color4B kAdCardColor{34, 34, 40, 255};
constexpr Color4B kVideoCardColor{26, 32, 42, 255};
constexpr Color4B kCloseAreaColor{72, 78, 92, 255};
constexpr Color3B kCream{240, 228, 202};
constexpr Color3B kSoft{170, 170, 180};
constexpr Size kCloseAreaSize{200, 84};

// A missing callback, zero, a negative number, NaN or infinity all give the fallback of 100, so
// the banner always has a usable height.
float bannerHeightFrom(const AdSettings& settings) {
    const float h = settings.bannerHeight ? settings.bannerHeight() : 0;
    return std::isfinite(h) && h > 0 ? h : kFallbackBannerHeight;
}

}  // namespace

std::string videoCountdownText(int secondsLeft) { return "Reward in " + std::to_string(secondsLeft) + "\u2026"; }

AdStandIns::AdStandIns(AdSettings settings) : settings_(std::move(settings)) {}

AdStandIns::~AdStandIns() {
    // The load timer has this object as its target and captures it, so it must be gone before the
    // object is. At shutdown the director may already be gone, hence the check.
    if (Director::getInstanceIfExists()) Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    // Their callbacks point at us; whatever is still on screen goes with us, paying nothing.
    for (const RefPtr<OverlayCard>& card : {interstitialCard_, videoCard_}) {
        // The callbacks go before close(), so closing a card here cannot call back into an object
        // half destroyed.
        if (!card) continue;
        card->onTap = nullptr;
        card->onBack = nullptr;
        card->onClosed = nullptr;
        if (card->isOpen() && Director::getInstanceIfExists()) card->close();
    }
    // With onClosed cleared, uncover() does not run for these cards, so a scene still held is
    // resumed here directly.
    if (heldScene_ && Director::getInstanceIfExists()) resumeTree(heldScene_.get());
    if (banner_ && banner_->getParent() && Director::getInstanceIfExists()) banner_->removeFromParent();
}

// --- banner ------------------------------------------------------------------------------

void AdStandIns::showBanner() {
    if (!settings_.adsEnabled || isBannerShown()) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    const float height = bannerHeightFrom(settings_);
    banner_.reset(LayerColor::create(kBannerColor, visible.width, height));
    if (!banner_) return;
    banner_->setName(kBannerName);
    // The text takes half the band's height, up to 34: a band of 40 gives 20, the fallback of 100
    // gives 34.
    addCardText(banner_.get(), "Ad banner", {false, std::min(34.0f, height * 0.5f), kCream}, {visible.width / 2, height / 2});
    Director::getInstance()->getOverlayRoot()->addChild(banner_.get(), 0);
}

void AdStandIns::hideBanner() {
    if (isBannerShown()) banner_->removeFromParent();
    banner_.reset();
}

// Holding the node is not enough: a banner taken off its parent by other code counts as hidden,
// and the next showBanner() builds a new one.
bool AdStandIns::isBannerShown() const { return banner_ && banner_->getParent(); }

// --- interstitial ------------------------------------------------------------------------

void AdStandIns::loadInterstitial() {
    if (!settings_.adsEnabled || interstitial_ == Interstitial::Loaded) return;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // A load already under way keeps its time (unless the clock it ran on was torn down).
    if (interstitial_ == Interstitial::Loading && scheduler->isScheduled(kLoadKey, this)) return;
    interstitial_ = Interstitial::Loading;
    // No repeats and a delay of loadSeconds: it fires once. The target is this object, not a node
    // of the scene.
    scheduler->schedule([this](float) { interstitial_ = Interstitial::Loaded; }, this, 0, 0, settings_.loadSeconds, false,
                        kLoadKey);
}

void AdStandIns::showInterstitial() {
    if (!isInterstitialAvailable()) {
        logError(kModule, "showInterstitialAd without a loaded interstitial; nothing shown");
        return;
    }
    RefPtr<OverlayCard> card(OverlayCard::create(kInterstitialName, kAdCardColor));
    if (!card) return;
    // Used up only once a card exists, so a failed create leaves the interstitial loaded for
    // another try.
    interstitial_ = Interstitial::None;
    const Size visible = Director::getInstance()->getVisibleSize();
    addCardText(card.get(), "Advertisement", {true, 64, kCream}, {visible.width / 2, visible.height / 2 + 40});
    addCardText(card.get(), "Closes by itself, or click to close", {false, 30, kSoft},
                {visible.width / 2, visible.height / 2 - 40});
    // The callbacks live inside the card, so they hold a plain pointer; a RefPtr there would make
    // the card keep itself alive.
    OverlayCard* raw = card.get();
    card->onTap = [raw](Vec2) { raw->close(); };
    card->onClosed = [this] { uncover(); };
    card->open();
    cover();
    // The timer belongs to the card, not to the scene that cover() has just paused, so the card
    // can still close itself.
    card->scheduleOnce([raw](float) { raw->close(); }, settings_.interstitialSeconds, kCloseKey);
    interstitialCard_ = card;
}

// A closed card stays referenced until the next one replaces it, so isOpen() has to decide.
bool AdStandIns::isInterstitialShown() const { return interstitialCard_ && interstitialCard_->isOpen(); }

// --- rewarded video ----------------------------------------------------------------------

void AdStandIns::showRewardedVideo() {
    // Without adverts there is no card and no covering; the reward is paid before this call
    // returns.
    if (!settings_.adsEnabled) {
        payReward();
        return;
    }
    if (isRewardedVideoShown()) {
        logWarning(kModule, "showRewardedVideo while a video is showing; ignored");
        return;
    }
    RefPtr<OverlayCard> card(OverlayCard::create(kRewardedVideoName, kVideoCardColor));
    LayerColor* closeArea = LayerColor::create(kCloseAreaColor, kCloseAreaSize.width, kCloseAreaSize.height);
    // Leaves before anything is opened or covered, so a failed create has nothing to undo and pays
    // nothing.
    if (!card || !closeArea) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    videoSecondsLeft_ = settings_.videoSeconds;
    addCardText(card.get(), "Rewarded video", {true, 56, kCream}, {visible.width / 2, visible.height / 2 + 60});
    addCardText(card.get(), videoCountdownText(videoSecondsLeft_), {true, 44, kCream},
                {visible.width / 2, visible.height / 2 - 30}, {0.5f, 0.5f}, kVideoCountdownName);
    addCardText(card.get(), "Closing early gives no reward", {false, 28, kSoft},
                {visible.width / 2, visible.height / 2 - 100});
    closeArea->setName(kVideoCloseName);
    // Keeps 30 free on the right and 40 at the top: in a view of 720 by 1280 the area sits at
    // (490, 1156).
    closeArea->setPosition(visible.width - kCloseAreaSize.width - 30, visible.height - kCloseAreaSize.height - 40);
    addCardText(closeArea, "Close", {true, 34, kCream}, {kCloseAreaSize.width / 2, kCloseAreaSize.height / 2});
    card->addChild(closeArea);

    // The plain closeArea pointer is good for as long as the card, which owns it as a child. Taps
    // outside the area do nothing.
    card->onTap = [this, closeArea](Vec2 world) {
        if (closeArea->getWorldBoundingBox().containsPoint(world)) closeVideoEarly();
    };
    card->onBack = [this] { closeVideoEarly(); };
    card->onClosed = [this] { uncover(); };
    card->open();
    cover();
    // The repeats come on top of the first tick: 5 seconds means 4 repeats, so 5 ticks a second
    // apart. At 0 the subtraction would turn into a huge unsigned count, so no timer is started.
    if (settings_.videoSeconds > 0) {
        card->schedule([this](float) { onVideoTick(); }, 1.0f, static_cast<unsigned>(settings_.videoSeconds - 1), 1.0f,
                       kCountdownKey);
    }
    videoCard_ = card;
    // Must follow the assignment to videoCard_, since finishRewardedVideo() refuses when no open
    // card is stored there.
    if (settings_.videoSeconds <= 0) finishRewardedVideo();
}

bool AdStandIns::isRewardedVideoShown() const { return videoCard_ && videoCard_->isOpen(); }

void AdStandIns::onVideoTick() {
    // From 5, four ticks put 4, 3, 2 and 1 on the label; the fifth reaches 0 and ends the video.
    if (--videoSecondsLeft_ > 0) {
        if (auto* label = videoCard_ ? videoCard_->getChildByName<Label>(kVideoCountdownName) : nullptr)
            label->setString(videoCountdownText(videoSecondsLeft_));
        return;
    }
    finishRewardedVideo();
}

bool AdStandIns::finishRewardedVideo() {
    if (!isRewardedVideoShown()) return false;
    // The local reference keeps the card alive through close(), even when its own timer led here.
    // Clearing the member first makes a nested call find no video, so the reward cannot be paid
    // twice.
    const RefPtr<OverlayCard> card = videoCard_;
    videoCard_.reset();
    card->close();
    // After the card is gone, so what the reward updates is what the player sees next.
    payReward();
    return true;
}

// Same hand-over as in finishRewardedVideo(), but without the reward.
void AdStandIns::closeVideoEarly() {
    const RefPtr<OverlayCard> card = videoCard_;
    videoCard_.reset();
    if (card) card->close();
}

// --- covering the game -------------------------------------------------------------------

void AdStandIns::cover() {
    // Only the step from 0 to 1 pauses. With two cards open the count is 2, and closing one leaves
    // the scene held.
    if (covering_++ > 0) return;
    // The scene is remembered so that uncover() resumes the very one paused here, even if another
    // is running by then.
    heldScene_.reset(Director::getInstance()->getRunningScene());
    if (heldScene_) pauseTree(heldScene_.get());
    if (settings_.covered) settings_.covered(true);
}

void AdStandIns::uncover() {
    // The zero test comes first, so an unmatched call cannot push the count below zero.
    if (covering_ == 0 || --covering_ > 0) return;
    const RefPtr<Scene> scene = std::move(heldScene_);
    heldScene_.reset();
    if (scene) resumeTree(scene.get());
    if (settings_.covered) settings_.covered(false);
}

void AdStandIns::payReward() {
    if (settings_.reward) settings_.reward();
}

}  // namespace app::desktop
