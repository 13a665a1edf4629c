/*
 * Fills a panel with the shared invitation layout and answers its two buttons: "more_apps" calls
 * the platform and leaves the popup open, while "close" hides it.
 */
#include "game/screens/MoreAppsPopup.h"

#include <new>

#include "game/platform/PlatformBridge.h"
#include "game/progress/SoundManager.h"
#include "game/screens/BaseScene.h"
#include "game/screens/RateAppPopup.h"

using namespace engine;

MoreAppsPopup* MoreAppsPopup::createPopup(BaseScene* scene) {
    return createAndInit(new (std::nothrow) MoreAppsPopup(), scene);
}

bool MoreAppsPopup::init(BaseScene* owner) {
    if (!CPopup::init(owner, kPanelSide, kPanelSide)) return false;
    // The name "more_apps" given to the button is the one onClick tests for; the two must stay
    // equal.
    addInvitationContent(this, {"More Apps", "more_apps.png", "Check it out our\nother featured games?", 350,
                                "more_apps", "Sure!"});
    return true;
}

void MoreAppsPopup::onClick(Ref* sender) {
    // Taps are ignored unless the popup is shown.
    if (!isShown) return;
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    clickedButtonName = node->getName();
    if (clickedButtonName == "more_apps") {
        SoundManager::getInstance()->playSound("click.mp3");
        PCMoreApps();
    } else if (clickedButtonName == "close") {
        hide();
    }
}

void MoreAppsPopup::onNewCustomEvent(std::string) {}
void MoreAppsPopup::onHide() {}
