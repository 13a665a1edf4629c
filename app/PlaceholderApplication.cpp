/*
 * Supplies a minimal application that shows a title on a plain background, enough to take the
 * engine through launch, background and exit. The runner calls the context attributes before the
 * window exists and the launch step after it, then drives frames through the shared Director.
 */
#include "app/PlaceholderApplication.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"

namespace app {
namespace {

class PlaceholderApplication : public engine::Application {
public:
    // Sound ends with the application, so destroying this object also shuts down the audio engine.
    ~PlaceholderApplication() override { engine::AudioEngine::end(); }

    void initGLContextAttrs() override { setGLContextAttrs(engine::GLContextAttrs{}); }

    bool applicationDidFinishLaunching() override {
        engine::Director* director = engine::Director::getInstance();
        // The runner has normally set a view with the chosen frame size; one is created only when
        // there is none.
        if (!director->getOpenGLView()) director->setOpenGLView(engine::RenderView::create("Tallowbrine"));
        director->getOpenGLView()->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::FixedWidth);
        director->setContentScaleFactor(2.0f);
        director->setAnimationInterval(1.0 / 60);

        engine::Scene* scene = engine::Scene::create();
        engine::LayerColor* background = engine::LayerColor::create(engine::Color4B(240, 228, 202, 255));
        // False makes the runner report a failed launch and exit with an error code.
        if (!scene || !background) return false;
        background->setName("background");
        scene->addChild(background);
        // The title is optional: if the label cannot be made, the scene runs without it.
        if (engine::Label* title = engine::Label::createWithTTF("Tallowbrine", "fonts/NunitoSans-Bold.ttf", 72)) {
            title->setName("title");
            title->setTextColor(engine::Color4B(92, 64, 51, 255));
            title->setAnchorPoint({0.5f, 0.5f});
            // Read after the design resolution is set. With the anchor in the middle, half of each
            // side centres the text: 800x1280 gives 400, 640.
            const engine::Size visible = director->getVisibleSize();
            title->setPosition(visible.width / 2, visible.height / 2);
            background->addChild(title);
        }
        director->runWithScene(scene);
        return true;
    }

    // While animation is stopped, the window loop only polls events and sleeps.
    void applicationDidEnterBackground() override { engine::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { engine::Director::getInstance()->startAnimation(); }
};

}  // namespace

std::unique_ptr<engine::Application> makeDefaultApplication() { return std::make_unique<PlaceholderApplication>(); }

}  // namespace app
