#pragma once
// The game's calls to the platform side: adverts, leaderboard, analytics, rating, sharing,
// support and leaving. Each one is a static method of the platform's helper class, except the
// two that open a web address.
#include <cstdint>
#include <string>

/// Class path of the platform-side helper every call goes to.
inline constexpr const char* kJniHelperClass = "games/corvalune/tallowbrine/JNIHelper";
/// Coins credited for a rewarded video watched to the end.
inline constexpr int kRewardedVideoCoins = 300;
/// Ad kind code of the full-screen interstitial.
inline constexpr int kAdKindInterstitial = 1;

void PCShowLeaderboard();
void PCUpdateHighScore(int mode, int score);
void PCTrackEvent(std::string eventName, std::string parameters);
void PCContactSupport();
/// Tracks "rate_app" with {"triggered_by": source}, remembers the click, opens the rating flow.
void PCRateApp(const std::string& triggeredBy);
void PCShare();
void PCMoreApps();
/// No banner before the tutorial is completed.
void PCShowBannerAd();
void PCHideBannerAd();
bool PCIsAdAvailable(int adKind);
void PCLoadFullscreenAd();
/// Shows an interstitial only when the pacing timer allows it, then restarts the timer.
void PCShowFullscreenAd();
void PCWatchVideoAd();
void PCHandleGameExit();
/// A game of `mode` is about to deal its first piece. A platform side that holds a ticket for the
/// mode answers at once, inside the call, through the ticket-seed callback; one that holds none
/// does not answer, and the game deals from a local seed.
void PCStartGame(int mode);
/// A game's record is finished (the JSON text kept in records/), for the platform side to submit.
void PCGameRecordFinished(std::string record);
/// The player asks for today's game; the platform side answers later through the ticket-seed
/// callback, with the moves mode and the day's seed.
void PCRequestDailyGame();
/// The platform side's answer: the game of `mode` deals from `seed`. Within PCStartGame the game
/// being started takes it; at any other time a new game of that mode starts on it. False, with a
/// log line, for a mode or seed out of range.
bool handleTicketSeed(int mode, int64_t seed);
/// The reward for a finished rewarded video.
void handleWatchVideoCompleted();

/// The parameter text of the "rate_app" event: a one-member JSON object.
std::string rateAppEventParameters(const std::string& triggeredBy);
/// A web-address setting: the environment variable when set, else `key` of config/platform.json
/// in the assets, else `fallback`.
std::string platformUrlSetting(const char* key, const char* envVar, const char* fallback);
/// The support page and the developer page ("supportUrl", "developerUrl" in config/platform.json);
/// TALLOWBRINE_SUPPORT_URL / TALLOWBRINE_DEVELOPER_URL override them.
std::string supportPageUrl();
std::string developerPageUrl();
