/*
 * Keeps state that outlives a scene behind one lazily built object. Coins, the session count and
 * the lasting flags are read from the key-value store on each call and flushed on each change,
 * while the palette, layout figures, ad seconds and observers live in memory. A scheduler tick
 * advances the ad counter, which decides when an ad is preloaded and when one may be shown. The
 * stop and resume handlers call the registered observers in the order they were added.
 */
#include "game/progress/GameManager.h"

#include <algorithm>
#include <limits>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/FileWrite.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/ScreenShape.h"

namespace {

GameManager* gInstance = nullptr;

// Stored values are found by these exact texts: after a rename the old value is no longer read and
// the default comes back.
constexpr const char* kKeyCoins = "coins";
constexpr const char* kKeySessionCount = "session_count";
constexpr const char* kKeyTutorialCompleted = "tutorial_completed";
constexpr const char* kKeyRateAppBtnClicked = "rate_app_btn_clicked";
constexpr const char* kKeyColourMarks = "colour_marks";
constexpr int kDefaultCoins = 1000;

constexpr const char* kTimerKey = "interstitialAdTimerUpdate";
// 25 seconds ahead of the 120-second minimum below, which leaves the ad time to load.
constexpr int kPreloadAtSecond = 95;
// Interstitials are paced at least this far apart.
constexpr int kMinSecondsBetweenInterstitials = 120;

constexpr float kScreenshotZoom = 0.3f;

// A stored value near the int limit (an edited or corrupt store) must not wrap to negative.
int saturatingAdd(int value, int amount) {
    // The sum is made in 64 bits, where two ints cannot overflow, then clamped: 2147483647 + 1
    // gives 2147483648 and comes back as 2147483647.
    long long sum = static_cast<long long>(value) + amount;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

GameManager* GameManager::getInstance() {
    if (!gInstance) {
        gInstance = new GameManager();
        gInstance->interstitialAdTimerStart();
    }
    return gInstance;
}

void GameManager::destroyInstance() {
    // The destructor clears gInstance, so the next getInstance builds a new object; with no
    // instance the delete does nothing.
    delete gInstance;
}

// The order is data: saved games store a colour as its index here, so moving an entry recolours
// boards already saved.
GameManager::GameManager()
    : stickColors{
          {126, 179, 76},  // leaf green
          {244, 191, 58},  // amber
          {97, 187, 211},  // sky blue
          {218, 101, 64},  // brick orange
          {125, 85, 124},  // plum
          {154, 112, 194}, // violet
          {122, 164, 124}, // sage green
      } {}

GameManager::~GameManager() {
    // The tick's callback captures this object and must not outlive it. Asking for an existing
    // director avoids creating one during teardown.
    if (auto* director = engine::Director::getInstanceIfExists()) director->getScheduler()->unscheduleAllForTarget(this);
    if (gInstance == this) gInstance = nullptr;
}

engine::KeyValueStore* GameManager::userDefault() const {
    return engine::KeyValueStore::getInstance();
}

bool GameManager::isColourMarksEnabled() { return userDefault()->getBoolForKey(kKeyColourMarks, false); }

void GameManager::setColourMarksEnabled(bool enabled) {
    userDefault()->setBoolForKey(kKeyColourMarks, enabled);
    userDefault()->flush();
}

bool GameManager::getShowRateApp() { return showRateApp; }
void GameManager::setShowRateApp(bool show) { showRateApp = show; }
std::vector<engine::Color3B> GameManager::getVtrStickColor() { return stickColors; }
LayoutConfig GameManager::getLayoutConfig() { return layoutConfig; }
void GameManager::setLayoutConfig(LayoutConfig config) { layoutConfig = config; }

int GameManager::getCoins() {
    return userDefault()->getIntegerForKey(kKeyCoins, kDefaultCoins, 0, std::numeric_limits<int>::max());
}

void GameManager::addCoins(int amount, bool notify) {
    // The balance is read first, so with nothing stored yet adding 50 writes 1050, not 50.
    userDefault()->setIntegerForKey(kKeyCoins, saturatingAdd(getCoins(), amount));
    userDefault()->flush();
    // Sent after the write, so a listener that calls getCoins reads the new balance.
    if (notify) triggerNotification(kNotifCoinsChanged);
}

void GameManager::incrUserSession() {
    userDefault()->setIntegerForKey(kKeySessionCount, saturatingAdd(getUserSession(), 1));
    userDefault()->flush();
}

int GameManager::getUserSession() {
    return userDefault()->getIntegerForKey(kKeySessionCount, 0);
}

bool GameManager::isTutorialCompleted() {
    return userDefault()->getBoolForKey(kKeyTutorialCompleted, false);
}

void GameManager::setTutorialCompleted() {
    userDefault()->setBoolForKey(kKeyTutorialCompleted, true);
    userDefault()->flush();
}

void GameManager::setRateAppBtnClicked(bool clicked) {
    userDefault()->setBoolForKey(kKeyRateAppBtnClicked, clicked);
    userDefault()->flush();
}

bool GameManager::isRateAppBtnClicked() {
    return userDefault()->getBoolForKey(kKeyRateAppBtnClicked, false);
}

int GameManager::getScreenHeightType() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    return screenHeightTypeFor(visible.width, visible.height);
}

void GameManager::loadScene(engine::Scene* scene, bool push) {
    if (!scene) {
        engine::logError("game", "loadScene: no scene");
        return;
    }
    auto* director = engine::Director::getInstance();
    if (push) {
        director->pushScene(scene);
    } else if (!director->getRunningScene()) {
        // The first scene of a launch has nothing to replace and must start the director instead.
        director->runWithScene(scene);
    } else {
        director->replaceScene(scene);
    }
}

void GameManager::triggerNotification(const std::string& name) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kCustomEventName, name);
}

void GameManager::interstitialAdTimerStart() {
    // Stopping first drops a running schedule and zeroes the count, so a restart never leaves two
    // ticks counting.
    interstitialAdTimerStop();
    engine::Director::getInstance()->getScheduler()->schedule(
        [this](float) { onInterstitialTick(); }, this, 1.0f, engine::Scheduler::kRepeatForever, 0.0f, false,
        kTimerKey);
}

void GameManager::interstitialAdTimerStop() {
    engine::Director::getInstance()->getScheduler()->unschedule(kTimerKey, this);
    interstitialSeconds = 0;
}

void GameManager::onInterstitialTick() {
    ++interstitialSeconds;
    // Equality rather than "at least" asks for one preload per timer run, since the counter passes
    // 95 once and keeps climbing.
    if (interstitialSeconds == kPreloadAtSecond) PCLoadFullscreenAd();
}

bool GameManager::canShowInterstitialAd() {
    // The time is checked first, so the platform is not asked before second 120. Asking does not
    // reset the counter; only starting or stopping the timer does.
    return interstitialSeconds >= kMinSecondsBetweenInterstitials && PCIsAdAvailable(kAdKindInterstitial);
}

void GameManager::takeScreenShot() {
    auto* director = engine::Director::getInstance();
    if (auto* view = director->getOpenGLView()) view->setFrameZoomFactor(1.0f);
    std::string file = engine::format("%lld.png", static_cast<long long>(engine::Platform::currentTimeMillis()));
    std::string path = engine::FileUtils::getInstance()->getWritablePath() + file;
    // Two pictures in one millisecond, or after the clock went back, must not replace each
    // other: a taken name gets a suffix instead.
    const auto result = director->capturePng(path, true);
    // Runs before the result is checked, so the zoom goes back to 0.3 after a failed capture too.
    if (auto* view = director->getOpenGLView()) view->setFrameZoomFactor(kScreenshotZoom);
    if (!result.ok) {
        engine::logError("game", "the screenshot was not saved: " + result.error);
        engine::reportWriteFailure("the screenshot was not saved: " + result.error);
    }
}

void GameManager::handleGameStopped() {
    // Copied: an observer may remove itself while being told.
    auto observers = lifecycleObservers;
    for (auto& o : observers)
        if (o.onStopped) o.onStopped();
}

void GameManager::handleGameResumed() {
    // Callbacks work on the live list while this loop walks a copy: an observer added meanwhile
    // waits for the next round, and one removed meanwhile is still called in this one. Empty
    // callbacks are skipped because calling an empty std::function throws.
    auto observers = lifecycleObservers;
    for (auto& o : observers)
        if (o.onResumed) o.onResumed();
}

int GameManager::addLifecycleObserver(LifecycleObserver onStopped, LifecycleObserver onResumed) {
    // Handles count up from 1 and are not reused after removal, so an old handle cannot remove a
    // newer observer.
    int handle = nextObserverHandle++;
    lifecycleObservers.push_back({handle, std::move(onStopped), std::move(onResumed)});
    return handle;
}

void GameManager::removeLifecycleObserver(int handle) {
    std::erase_if(lifecycleObservers, [handle](const Observer& o) { return o.handle == handle; });
}
