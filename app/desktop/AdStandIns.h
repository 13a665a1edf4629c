#pragma once
// The desktop's adverts: a banner strip in the bottom band, an interstitial that is ready 2 s
// after it was asked to load and shows as a full-screen card for 3 s, and a rewarded video that
// counts down 5 s before it pays. With adverts off there is no banner and no interstitial, and a
// video pays at once. As on a phone, a full-screen card covers the game, which stands still
// (the running scene's timers and actions) until the card closes; the card itself runs on.
#include <functional>
#include <string>

#include "app/desktop/OverlayCard.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace app::desktop {

inline constexpr const char* kBannerName = "ad_banner";
inline constexpr const char* kInterstitialName = "ad_interstitial";
inline constexpr const char* kRewardedVideoName = "ad_rewarded_video";
inline constexpr const char* kVideoCountdownName = "video_countdown";
inline constexpr const char* kVideoCloseName = "video_close";

struct AdSettings {
    bool adsEnabled = true;
    /// The platform's "video watched to the end", on the main thread.
    std::function<void()> reward;
    /// The game was covered by a full-screen card (true) or is uncovered again (false); the
    /// scene is already paused, or resumed again, when it is told.
    std::function<void(bool covered)> covered;
    /// Height of the bottom band the banner fills.
    std::function<float()> bannerHeight;
    float loadSeconds = 2;
    float interstitialSeconds = 3;
    int videoSeconds = 5;
};

/// "Reward in 5…" for 5 seconds left.
std::string videoCountdownText(int secondsLeft);

class AdStandIns {
public:
    explicit AdStandIns(AdSettings settings);
    ~AdStandIns();
    AdStandIns(const AdStandIns&) = delete;
    AdStandIns& operator=(const AdStandIns&) = delete;

    void showBanner();
    void hideBanner();
    bool isBannerShown() const;

    void loadInterstitial();
    /// Loaded and not shown yet.
    bool isInterstitialAvailable() const { return interstitial_ == Interstitial::Loaded; }
    /// Shows the loaded interstitial and uses it up; without one, one log line.
    void showInterstitial();
    bool isInterstitialShown() const;

    void showRewardedVideo();
    bool isRewardedVideoShown() const;
    /// The video ends now, watched to the end (the driver's video-complete): the card goes and
    /// the reward is paid once. False when no video was showing.
    bool finishRewardedVideo();

private:
    enum class Interstitial { None, Loading, Loaded };
    void closeVideoEarly();
    void onVideoTick();
    void payReward();
    void cover();
    void uncover();

    AdSettings settings_;
    Interstitial interstitial_ = Interstitial::None;
    engine::RefPtr<engine::LayerColor> banner_;
    engine::RefPtr<OverlayCard> interstitialCard_;
    engine::RefPtr<OverlayCard> videoCard_;
    int videoSecondsLeft_ = 0;
    int covering_ = 0;  // open full-screen cards
    engine::RefPtr<engine::Scene> heldScene_;
};

}  // namespace app::desktop
