/*
 * Forwards each exported JNI call to a plain function directly on the calling thread, queuing
 * nothing here.
 */
#include "game/platform/JniCallbacks.h"

#include "game/platform/PlatformBridge.h"
#include "game/platform/PlatformCallbacks.h"

extern "C" {

void Java_games_corvalune_tallowbrine_JNIHelper_handleRewardedVideoComplete(void* /*env*/, void* /*cls*/) {
    handleWatchVideoCompleted();
}

void Java_games_corvalune_tallowbrine_JNIHelper_handleFinishGame(void* /*env*/, void* /*cls*/) {
    handleFinishGame();
}

void Java_games_corvalune_tallowbrine_JNIHelper_handleTicketSeed(void* /*env*/, void* /*cls*/, int32_t mode,
                                                                 int64_t seed) {
    // The result is dropped: a refused mode or seed, such as −1, leaves only a log line.
    handleTicketSeed(mode, seed);
}

}
