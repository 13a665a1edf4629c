/*
 * Starts the game through a chain of callbacks. init paints the layer, counts the session, listens
 * for keys and starts the asynchronous atlas load; textureLoadedCallBack registers the frames,
 * preloads the sounds and sets a short timer; sheduleCallback then picks the next scene. A failed
 * atlas load ends the chain there, while the keys keep working. The load callback and the layer
 * are tied by a life token, because the load can outlast the layer.
 */
#include "game/screens/SplashScene.h"

#include <new>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "game/platform/PlatformBridge.h"
#include "game/play/TutorialScene.h"
#include "game/progress/GameManager.h"
#include "game/progress/LevelManager.h"
#include "game/progress/SoundManager.h"
#include "game/screens/HomeScene.h"

using namespace engine;

namespace {
constexpr Color4B kBackground{240, 228, 202, 255};
}

Scene* SplashScene::createScene() {
    Scene* scene = Scene::create();
    SplashScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

SplashScene* SplashScene::create() { return createAndInit(new (std::nothrow) SplashScene()); }

bool SplashScene::init() {
    if (!initWithColor(kBackground)) return false;

    // Counted before anything can fail to load, so every launch is one session.
    GameManager::getInstance()->incrUserSession();
    LevelManager::getInstance();

    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyReleased = [this](KeyCode key, Event* event) { onKeyReleased(key, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyboard, this);

    loadedTextureCount = 0;
    // The lambda captures a weak_ptr so that it does not keep the token alive itself. The token
    // dies with the layer, and the raw `this` is used only while it still exists.
    std::weak_ptr<int> alive = lifeToken;
    TextureCache::getInstance()->addImageAsync(kAtlasImage, [this, alive](Texture2D* texture) {
        if (!alive.expired()) textureLoadedCallBack(texture);
    });
    return true;
}

void SplashScene::textureLoadedCallBack(Texture2D* texture) {
    // The first call sees 0 and goes on; a second sees 1 and returns, though the count still
    // rises. A failed load uses up that first call too, so a later success would be ignored.
    if (loadedTextureCount++ != 0) return;
    if (!texture || !SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAtlasFrames, texture)) {
        // Without its atlas no screen can be drawn; the splash stays and back still closes.
        logError("splash", std::string("cannot load the atlas ") + kAtlasImage + "; staying on the splash");
        return;
    }
    SoundManager::getInstance()->preloadSounds();
    scheduleOnce([this](float dt) { sheduleCallback(dt); }, kLeaveDelay, kLeaveKey);
}

void SplashScene::sheduleCallback(float) {
    PCShowBannerAd();
    GameManager* game = GameManager::getInstance();
    Scene* next = nullptr;
    if (game->isTutorialCompleted()) {
        next = HomeScene::createScene();
    } else {
        next = TutorialScene::createScene();
    }
    game->loadScene(next, false);
}

void SplashScene::onKeyReleased(KeyCode key, Event*) {
    if (key == KeyCode::Back) {
        Director::getInstance()->end();
    } else if (key == KeyCode::LeftAlt) {
        GameManager::getInstance()->takeScreenShot();
    }
}
