/*
 * Brings the game up and hands over to the first real screen. init counts the session, hooks up
 * the keyboard and requests the atlas image. The finished load arrives in textureLoadedCallBack,
 * which checks the assets, preloads the sounds and schedules sheduleCallback, where the next scene
 * is chosen. An unusable asset stops the chain before that timer is set, leaving only the key
 * handling active.
 */
#include "game/screens/SplashScene.h"

#include <new>

#include "engine/AssetFailure.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "game/platform/PlatformBridge.h"
#include "game/play/TutorialScene.h"
#include "game/progress/GameManager.h"
#include "game/progress/LevelManager.h"
#include "game/progress/SoundManager.h"
#include "game/screens/HomeScene.h"
#include "game/ui/GameFonts.h"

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
    // The callback holds the token weakly, so the token expires together with the layer; a
    // shared_ptr copy would keep it alive and the test below would pass even for a destroyed
    // splash.
    std::weak_ptr<int> alive = lifeToken;
    TextureCache::getInstance()->addImageAsync(kAtlasImage, [this, alive](Texture2D* texture) {
        if (!alive.expired()) textureLoadedCallBack(texture);
    });
    return true;
}

void SplashScene::textureLoadedCallBack(Texture2D* texture) {
    // The post-increment lets only the call that sees 0 through. A second completion sees 1 and
    // returns, though the counter still moves on to 2.
    if (loadedTextureCount++ != 0) return;
    // Without its atlas or its fonts no screen can be drawn: the splash stays, back still closes,
    // and the shell is told which file is at fault.
    if (const char* broken = firstUnusableAsset(texture)) {
        logError("splash", std::string("cannot load '") + broken + "'; staying on the splash");
        reportAssetFailure(broken);
        return;
    }
    SoundManager::getInstance()->preloadSounds();
    scheduleOnce([this](float dt) { sheduleCallback(dt); }, kLeaveDelay, kLeaveKey);
}

const char* SplashScene::firstUnusableAsset(Texture2D* atlas) {
    if (!atlas) return kAtlasImage;
    // More than a check: this also registers the atlas frames, which needs the texture, so the
    // null test has to come first.
    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAtlasFrames, atlas)) return kAtlasFrames;
    for (const char* font : {kBoldFont, kRegularFont})
        if (!Label::canLoadFont(font)) return font;
    return nullptr;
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
