/*
 * Turns platform reports into engine work: ending the game goes straight to the Director, while a
 * finished video is queued for the main thread, or logged and dropped when no Director exists.
 */
#include "game/platform/PlatformCallbacks.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "game/platform/PlatformBridge.h"

namespace {

void postToMainThread(const std::string& what, void (*work)()) {
    engine::Director* director = engine::Director::getInstanceIfExists();
    if (!director) {
        engine::logError("platform", what + " arrived with no engine running; ignored");
        return;
    }
    director->performInMainThread(work);
}

}  // namespace

void handleFinishGame() { engine::Director::getInstance()->end(); }

void postRewardedVideoComplete() { postToMainThread("a rewarded video's end", &handleWatchVideoCompleted); }
