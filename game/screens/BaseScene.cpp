/*
 * Builds the common frame of a screen and routes its shared inputs. init() creates the layers,
 * derives the header and margin figures from the screen shape and publishes them through
 * GameManager, so a subclass must run it before placing anything by those figures. Entering the
 * scene registers listeners for game notifications and keys, and leaving removes them. A back
 * press goes to the topmost popup first and reaches the subclass hook only when there is none.
 */
#include "game/screens/BaseScene.h"

#include "engine/Director.h"
#include "game/progress/GameManager.h"
#include "game/progress/ScreenShape.h"
#include "game/screens/SettingsPopup.h"
#include "game/ui/CPopup.h"

using namespace engine;

namespace {
constexpr Color4B kBackground{240, 228, 202, 255};
}

// The type is fixed at construction, so init() and the subclasses work from the same shape
// throughout.
BaseScene::BaseScene() : screenHeightType(GameManager::getInstance()->getScreenHeightType()) {}

bool BaseScene::init() {
    if (!Scene::init()) return false;

    addChild(LayerColor::create(kBackground));

    mainLayer = Layer::create();
    addChild(mainLayer, 1);
    visibleSize = mainLayer->getContentSize();

    const ScreenShape& shape = screenShapeFor(screenHeightType);
    headerHeight = shape.headerHeightFor(visibleSize.height);
    bottomMargin = shape.bottomMarginFor(visibleSize.height);

    headerBar = Layer::create();
    headerBar->setContentSize({visibleSize.width, headerHeight});
    headerBar->setIgnoreAnchorPointForPosition(false);
    // Anchored at the middle of its top edge, the bar hangs down from the top of the screen
    // whatever its height.
    headerBar->setAnchorPoint({0.5f, 1.0f});
    headerBar->setPosition(visibleSize.width * 0.5f, visibleSize.height);
    headerBar->setCascadeOpacityEnabled(true);
    mainLayer->addChild(headerBar, 1);

    // Measured up from the header's lower edge: with a height of 1280, a header of 124 and a share
    // of 0.5, this is 1156 + 62 = 1218.
    headerButtonY = (visibleSize.height - headerHeight) + headerHeight * shape.headerButtonShare;

    // Popups and scenes read these figures back from GameManager, so they must be set before any
    // of them lays out its buttons.
    GameManager::getInstance()->setLayoutConfig({headerHeight, bottomMargin, headerButtonY});
    return true;
}

ImageView* BaseScene::getOverlayLayer() {
    if (!overlayLayer) {
        overlayLayer = ImageView::create("square.png", TextureResType::Plist);
        // Falls back to an image view without a picture, so callers still get a node to attach
        // popups to.
        if (!overlayLayer) overlayLayer = ImageView::create();
        overlayLayer->setScale9Enabled(true);
        overlayLayer->setAnchorPoint({0, 0});
        overlayLayer->setPosition(0, 0);
        overlayLayer->setContentSize(visibleSize);
        overlayLayer->setColor(Color3B::black());
        // Hidden until a popup or the grenade mode dims it.
        overlayLayer->setOpacity(0);
        // Order 5 puts the overlay above the main layer, which sits at 1.
        addChild(overlayLayer, 5);
    }
    return overlayLayer;
}

void BaseScene::onEnter() {
    Scene::onEnter();
    auto* dispatcher = Director::getInstance()->getEventDispatcher();

    auto* custom = EventListenerCustom::create(GameManager::kCustomEventName,
                                               [this](EventCustom* event) { onNewCustomEvent(event->getData()); });
    // Registered on each entry to pair with the removal in onExit(); registering in init() would
    // leave a scene that is entered again without listeners.
    dispatcher->addEventListenerWithSceneGraphPriority(custom, this);

    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyReleased = [this](KeyCode key, Event*) { onKeyReleased(key); };
    dispatcher->addEventListenerWithSceneGraphPriority(keyboard, this);
}

void BaseScene::onExit() {
    Scene::onExit();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this, false);
}

void BaseScene::onKeyReleased(KeyCode key) {
    if (key == KeyCode::Back) {
        // A popup still sliding out stays the overlay's top child, so a second back press is ignored
        // by its hide() rather than reaching the scene.
        if (overlayLayer && overlayLayer->getChildrenCount() > 0) {
            // The last child is the popup on top. If it is some other kind of node, the press
            // falls through to the scene.
            if (auto* popup = dynamic_cast<CPopup*>(overlayLayer->getChildren().back())) {
                popup->hide();
                return;
            }
        }
        onBackButtonPressed();
    } else if (key == KeyCode::LeftAlt) {
        GameManager::getInstance()->takeScreenShot();
    }
}

void BaseScene::onClick(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    if (node->getName() == "settings") {
        // createPopup() may give null, in which case the click has no effect.
        if (SettingsPopup* popup = SettingsPopup::createPopup(this)) popup->show();
    }
}

void BaseScene::onNewCustomEvent(std::string) {}

void BaseScene::onBackButtonPressed() {}
