#pragma once
// Store keys of the scores client, apart so the driver can hide the secret without the client.

namespace app::desktop {

/// The player the service knows this device as, and its secret: a credential, which nothing
/// prints (the driver's `store` output shows "***").
inline constexpr const char* kScoresPlayerKey = "scores_player";
inline constexpr const char* kScoresSecretKey = "scores_secret";
/// Finished games the service has not answered for yet: a JSON array of {"id", "record"}.
inline constexpr const char* kScoresPendingKey = "scores_pending";
/// The unused tickets, one per mode: {"1": {"id", "seed", "at"}, ...}.
inline constexpr const char* kScoresTicketsKey = "scores_tickets";
/// The player's display name as the service last gave it, and one the player chose that the
/// service has not answered for yet.
inline constexpr const char* kScoresNameKey = "scores_name";
inline constexpr const char* kScoresNewNameKey = "scores_new_name";
/// Today's game as the service gave it: "DAY SEED", the UTC day number and its seed.
inline constexpr const char* kScoresDailyKey = "scores_daily";

}  // namespace app::desktop
