/*
 * Runs the life of a popup on the scene's overlay layer. init parks the panel just above the
 * screen under a transparent backdrop; show slides it in and dims the backdrop; hide slides it out
 * and ends in finishHide, which calls onHide and removes the popup. isShown guards both moves
 * against repeats. While the popup is in the running scene, the game's custom events reach
 * subclasses through onNewCustomEvent, and the close button reaches them through onClick.
 */
#include "game/ui/CPopup.h"

#include <new>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/ImageView.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/progress/ScreenShape.h"
#include "game/progress/SoundManager.h"
#include "game/screens/BaseScene.h"
#include "game/ui/CButton.h"

using namespace engine;

namespace {
constexpr float kDesignCentreX = 400;
constexpr uint8_t kDimmedOpacity = 230;

}  // namespace

// popupScale is computed from screenHeightType, and members initialise in declaration order, so
// the class must declare screenHeightType first.
CPopup::CPopup()
    : visibleSize(Director::getInstance()->getVisibleSize()),
      screenHeightType(GameManager::getInstance()->getScreenHeightType()),
      popupScale(screenShapeFor(screenHeightType).popupScale) {}

bool CPopup::init(BaseScene* owner, float width, float height) {
    if (!owner || !initWithSpriteFrameName("round_rect_2.png")) return false;
    panelSize = {width, height};

    setCenterRectNormalized(Rect(0.4f, 0.4f, 0.2f, 0.2f));
    setContentSize(panelSize);
    // Half the scaled height above the top edge: with a visible height of 1280, a 950 high panel
    // and scale 1, the centre is at 1755 and the lower edge at 1280. hide() returns to the same
    // height.
    setPosition(visibleSize.width * 0.5f, visibleSize.height + popupScale * height * 0.5f);
    setScale(popupScale);
    setColor({241, 230, 207});

    scene = owner;
    ImageView* backdrop = scene->getOverlayLayer();
    // Clears what an earlier popup left on the overlay, so the layer holds one popup at a time.
    backdrop->removeAllChildrenWithCleanup(true);
    backdrop->setOpacity(0);
    backdrop->addChild(this);

    if (auto* close = CButton::create("close.png", 0x3E606F, TextureResType::Plist)) {
        close->setPosition(width - 60, height - 60);
        close->setOverStateScale(1.05f);
        close->addClickListener([this](Ref* sender) { onClick(sender); }, "close");
        addChild(close);
    }
    return true;
}

void CPopup::onClick(Ref*) {}
void CPopup::onNewCustomEvent(std::string) {}
void CPopup::onHide() {}

void CPopup::onEnter() {
    Sprite::onEnter();
    auto* listener = EventListenerCustom::create(GameManager::kCustomEventName,
                                                 [this](EventCustom* event) { onNewCustomEvent(event->getData()); });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// onEnter adds a new listener each time, so it has to go here; otherwise entering again would
// deliver each event twice.
void CPopup::onExit() {
    PCShowFullscreenAd();
    Sprite::onExit();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this, false);
}

ImageView* CPopup::overlay() const { return scene ? scene->getOverlayLayer() : nullptr; }

void CPopup::dimOverlay(uint8_t opacity, float seconds) {
    if (auto* backdrop = overlay()) {
        backdrop->setTouchEnabled(true);
        backdrop->runAction(FadeTo::create(seconds, opacity));
    }
}

void CPopup::undimOverlay() {
    if (auto* backdrop = overlay()) {
        backdrop->setTouchEnabled(false);
        // The wait and the fade add up to 0.4 s, the length of the slide out in hide(), so
        // backdrop and panel finish together.
        backdrop->runAction(Sequence::create(DelayTime::create(0.1f), FadeTo::create(0.3f, 0)));
    }
}

void CPopup::finishHide() {
    RefPtr<CPopup> keepAlive(this);  // removal below may drop the last reference
    if (auto* backdrop = overlay()) backdrop->setTouchEnabled(false);
    // Called before the removal, while the popup still has its parent and subclasses can still use
    // the scene.
    onHide();
    removeFromParentAndCleanup(true);
}

void CPopup::show() {
    if (isShown) return;
    SoundManager::getInstance()->playSound("popup.mp3");
    isShown = true;
    runAction(EaseBackOut::create(MoveTo::create(0.6f, {kDesignCentreX, visibleSize.height * 0.5f})));
    dimOverlay(kDimmedOpacity, 0.6f);
}

void CPopup::hide() {
    if (!isShown) return;
    SoundManager::getInstance()->playSound("popup.mp3");
    float offscreenY = visibleSize.height + panelSize.height * popupScale * 0.5f;
    // The slide takes 0.4 s and the pause 0.2 s, so finishHide runs 0.6 s after the call, when the
    // panel is out of sight and the backdrop has faded.
    runAction(Sequence::create(EaseBackIn::create(MoveTo::create(0.4f, {kDesignCentreX, offscreenY})),
                               DelayTime::create(0.2f), CallFunc::create([this] { finishHide(); })));
    undimOverlay();
    // Cleared now and not in finishHide, so a second hide() during the slide cannot queue another
    // removal.
    isShown = false;
}
