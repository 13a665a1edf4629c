/*
 * Adds the game's layer to the headless engine fixture. The singletons' reset is registered before
 * the base set-up, so each engine reset from then on also destroys the game managers. The recorder
 * listens on the director's dispatcher and may outlive that director.
 */
#include "support/GameFixture.h"

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "game/progress/GameManager.h"
#include "game/progress/LevelManager.h"
#include "game/progress/SoundManager.h"

namespace testsupport {

NotificationRecorder::NotificationRecorder() {
    listener_ = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        GameManager::kCustomEventName, [this](engine::EventCustom* event) { names.push_back(event->getData()); });
    // This reference keeps the listener valid for the destructor even if the dispatcher has let go
    // of it.
    if (listener_) listener_->retain();
}

NotificationRecorder::~NotificationRecorder() {
    if (!listener_) return;
    // Asks for an existing director only, since getInstance could create a new one just to
    // unregister from it.
    if (auto* director = engine::Director::getInstanceIfExists())
        if (listener_->isRegistered()) director->getEventDispatcher()->removeEventListener(listener_);
    listener_->release();
}

void GameFixture::SetUp() {
    // Runs inside every engine reset, after the director's and before the store's.
    registerTestReset("game singletons", &GameFixture::destroyGameSingletons);
    HeadlessFixture::SetUp();
}

void GameFixture::destroyGameSingletons() {
    GameManager::destroyInstance();
    LevelManager::destroyInstance();
    SoundManager::destroyInstance();
}

bool GameFixture::loadAtlas() {
    return engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pListFiles/game-assets-1.plist");
}

std::vector<engine::PlatformCall> GameFixture::callsTo(const std::string& method) const {
    std::vector<engine::PlatformCall> found;
    // Copies the matches, so later platform calls do not change a returned list.
    for (const auto& call : platform().calls)
        if (call.method == method) found.push_back(call);
    return found;
}

void GameFixture::setFrameSize(engine::Size frame) {
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(frame);
}

}  // namespace testsupport
