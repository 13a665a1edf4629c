#pragma once
// Native callbacks the platform side calls by their JNI names. They must be delivered on the
// engine's main thread; the environment and class arguments are ignored.

#include <cstdint>

extern "C" {
/// A rewarded video was watched to the end: credits the reward.
__attribute__((visibility("default"))) void
Java_games_corvalune_tallowbrine_JNIHelper_handleRewardedVideoComplete(void* env, void* cls);
/// The application shall close: ends the engine's main loop.
__attribute__((visibility("default"))) void
Java_games_corvalune_tallowbrine_JNIHelper_handleFinishGame(void* env, void* cls);
/// The platform side's ticket: the game of `mode` deals from `seed` (a Java int and long).
__attribute__((visibility("default"))) void
Java_games_corvalune_tallowbrine_JNIHelper_handleTicketSeed(void* env, void* cls, int32_t mode, int64_t seed);
}
