#pragma once
// App-wide state that outlives a scene: coins and persistent flags, the stick palette, the layout
// figures of the screen shape, interstitial pacing, scene switching and notifications.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {
class KeyValueStore;
class Scene;
}  // namespace engine

/// Layout figures of the current screen shape, computed by the scene base.
struct LayoutConfig {
    float headerHeight = 0;
    float bottomMargin = 0;
    float headerButtonY = 0;
};

class GameManager {
public:
    /// Creates the store on first use, which also starts the interstitial pacing timer.
    static GameManager* getInstance();
    /// Tears the singleton down (its timer included); tests use it between cases.
    static void destroyInstance();

    virtual ~GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    virtual bool getShowRateApp();
    /// The "Colour marks" setting: a shape on every stick for its colour. Off until switched on.
    bool isColourMarksEnabled();
    void setColourMarksEnabled(bool enabled);
    virtual void setShowRateApp(bool show);
    /// Whether this launch has decided on asking for a rating yet (the first play scene does).
    bool isRateAppDecided() const { return rateAppDecided; }
    void setRateAppDecided() { rateAppDecided = true; }
    /// A copy of the seven palette colours, indexed by colour index.
    virtual std::vector<engine::Color3B> getVtrStickColor();
    virtual LayoutConfig getLayoutConfig();
    virtual void setLayoutConfig(LayoutConfig config);

    int getCoins();
    /// Adds (or, negative, spends) coins; with notify the balance change is broadcast as "notif_1".
    void addCoins(int amount, bool notify);
    void incrUserSession();
    int getUserSession();
    bool isTutorialCompleted();
    void setTutorialCompleted();
    void setRateAppBtnClicked(bool clicked);
    bool isRateAppBtnClicked();

    /// 1 (squattest) to 5 (tallest) from the visible height / width.
    int getScreenHeightType();
    /// Pushes the scene, or replaces the running one.
    void loadScene(engine::Scene* scene, bool push);
    /// Broadcasts a notification name as the custom event "custom_event".
    void triggerNotification(const std::string& name);

    void interstitialAdTimerStart();
    void interstitialAdTimerStop();
    /// True once 120 s have passed since the timer started and an interstitial is loaded.
    bool canShowInterstitialAd();
    int getInterstitialSeconds() const { return interstitialSeconds; }

    /// The seed the next game deals from (a script's "gameseed", a scores ticket); taken once.
    void setNextGameSeed(uint32_t seed) { nextGameSeed = seed; }
    bool hasNextGameSeed() const { return nextGameSeed.has_value(); }
    std::optional<uint32_t> takeNextGameSeed() { return std::exchange(nextGameSeed, std::nullopt); }

    /// Writes "<ms>.png" into the writable directory (a debug aid).
    void takeScreenShot();

    /// App went to the background / came back. Observers registered below are told, in order.
    void handleGameStopped();
    void handleGameResumed();
    using LifecycleObserver = std::function<void()>;
    /// Returns a handle for removeLifecycleObserver; either callback may be empty.
    int addLifecycleObserver(LifecycleObserver onStopped, LifecycleObserver onResumed);
    void removeLifecycleObserver(int handle);

    static constexpr const char* kNotifCoinsChanged = "notif_1";
    static constexpr const char* kNotifNewHighScore = "notif_2";
    static constexpr const char* kCustomEventName = "custom_event";

private:
    GameManager();
    // The store is looked up on every use, so a test that reopens it never leaves us dangling.
    engine::KeyValueStore* userDefault() const;
    void onInterstitialTick();

    int interstitialSeconds = 0;
    bool showRateApp = false;
    bool rateAppDecided = false;
    std::optional<uint32_t> nextGameSeed;
    std::vector<engine::Color3B> stickColors;
    LayoutConfig layoutConfig;

    struct Observer {
        int handle;
        LifecycleObserver onStopped;
        LifecycleObserver onResumed;
    };
    std::vector<Observer> lifecycleObservers;
    int nextObserverHandle = 1;
};
