/*
 * Connects the engine's application events to the game. Launch prepares the view, resolution and
 * frame rate before the splash scene runs; later, going to the background and returning stop and
 * restart the frame loop and tell GameManager each time.
 */
#include "game/platform/AppDelegate.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/progress/GameManager.h"
#include "game/screens/SplashScene.h"

using namespace engine;

AppDelegate::~AppDelegate() { AudioEngine::end(); }

void AppDelegate::initGLContextAttrs() {
    // Asks for 32-bit colour with alpha, a depth and a stencil buffer, and no multisampling.
    GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    // The desktop shell makes its own view (window or offscreen frame); a phone shell does not.
    if (!director->getOpenGLView()) director->setOpenGLView(RenderView::create(kViewName));
    // Needs the view to exist. The width stays 800 units and the height follows the screen: 1080 x
    // 2400 pixels show about 800 x 1778.
    director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::FixedWidth);
    director->setContentScaleFactor(kContentScaleFactor);
    director->setAnimationInterval(kFrameInterval);

    Scene* splash = SplashScene::createScene();
    if (!splash) return false;
    director->runWithScene(splash);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    GameManager::getInstance()->handleGameStopped();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    GameManager::getInstance()->handleGameResumed();
}

std::unique_ptr<Application> createGameApplication() {
    Platform::log("main", "Tallowbrine: creating the application");
    return std::make_unique<AppDelegate>();
}
