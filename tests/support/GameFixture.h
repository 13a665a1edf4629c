#pragma once
// The headless engine plus the game's singletons, which are torn down between tests so no test
// sees another's coins, scores or timers.
#include <string>
#include <vector>

#include "engine/Events.h"
#include "engine/Platform.h"
#include "support/HeadlessFixture.h"

namespace testsupport {

/// Collects the names of every game notification ("custom_event") dispatched while it lives.
class NotificationRecorder {
public:
    NotificationRecorder();
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    std::vector<std::string> names;

private:
    engine::EventListenerCustom* listener_ = nullptr;
};

class GameFixture : public HeadlessFixture {
protected:
    void SetUp() override;

    /// GameManager, LevelManager and SoundManager; AnimManager keeps no state.
    static void destroyGameSingletons();
    /// Loads "pListFiles/game-assets-1.plist" into the sprite frame cache.
    bool loadAtlas();
    /// Platform calls made so far to that method of the helper class, in order.
    std::vector<engine::PlatformCall> callsTo(const std::string& method) const;
    /// Changes the frame in pixels; the visible size follows.
    void setFrameSize(engine::Size frame);

    void touchDown(engine::Vec2 p) { headless().loop().touchDown(p); }
    void touchMove(engine::Vec2 p) { headless().loop().touchMove(p); }
    void touchUp(engine::Vec2 p) { headless().loop().touchUp(p); }
};

}  // namespace testsupport
