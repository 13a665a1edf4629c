/*
 * Provides the invitation layout that two popups share, and the rating popup built on it.
 * addInvitationContent adds the title, picture, message and button to a popup whose panel is
 * already sized, and wires the button to that popup's own onClick under the name given in the
 * content. The rating popup keeps its opener's name from construction until the rate button passes
 * it to the platform.
 */
#include "game/screens/RateAppPopup.h"

#include <new>

#include "engine/Sprite.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/SoundManager.h"
#include "game/screens/BaseScene.h"
#include "game/ui/CButton.h"
#include "game/ui/CLabel.h"
#include "game/ui/GameFonts.h"

using namespace engine;

namespace {
constexpr Color3B kTextColor{114, 108, 96};
constexpr Color3B kPictureColor{229, 153, 59};
constexpr int kButtonTint = 0xE5993B;         // 229, 153, 59
constexpr unsigned kCaptionColor = 0xF0E4CA;  // 240, 228, 202
constexpr float kButtonHeight = 96;
}  // namespace

void addInvitationContent(CPopup* popup, const InvitationContent& content) {
    // Read once, so the panel must have its size before this call; that is why init runs
    // CPopup::init first.
    const Size panel = popup->getContentSize();
    if (CLabel* title = CLabel::create(content.title, 52, kBoldFont)) {
        title->setColor(kTextColor);
        title->setPosition(panel.width * 0.5f, panel.height - 90);
        popup->addChild(title);
    }
    if (Sprite* picture = Sprite::createWithSpriteFrameName(content.pictureFrame)) {
        picture->setColor(kPictureColor);
        picture->setPosition(panel.width * 0.5f, panel.height * 0.65f);
        picture->setScale(2);
        popup->addChild(picture);
    }
    if (CLabel* message = CLabel::create(content.message, 40, kBoldFont)) {
        message->setColor(kTextColor);
        message->setLineSpacing(-4);
        message->setAdditionalKerning(4);
        // A fixed point, half the width and 0.4 of the height of a 640 panel; the title, picture
        // and button follow the panel's size, this one does not.
        message->setPosition(320, 256);
        popup->addChild(message);
    }
    if (CButton* button = CButton::create("round_rect_2.png", kButtonTint, TextureResType::Plist)) {
        button->setScale9Enabled(true);
        button->setContentSize({content.buttonWidth, kButtonHeight});
        button->setCascadeOpacityEnabled(true);
        button->setNormalizedPosition({0.5f, 0.19f});
        button->setOverStateScale(1.05f);
        button->addText(content.buttonText, kCaptionColor, 38, kBoldFont, {0.5f, 0.5f}, {0.5f, 0.5f},
                        TextHAlignment::Center);
        // The listener keeps a plain pointer to the popup. The button is the popup's child, and
        // the name set here is what onClick will find on the sender.
        button->addClickListener([popup](Ref* sender) { popup->onClick(sender); }, content.buttonName);
        popup->addChild(button);
    }
}

RateAppPopup* RateAppPopup::createPopup(BaseScene* scene, std::string triggeredBy) {
    return createAndInit(new (std::nothrow) RateAppPopup(std::move(triggeredBy)), scene);
}

bool RateAppPopup::init(BaseScene* owner) {
    if (!CPopup::init(owner, kPanelSide, kPanelSide)) return false;
    // The button's name must match the "rate_app" test in onClick.
    addInvitationContent(this, {"Rate App", "rate_app.png", "Enjoying Tallowbrine?\nPlease rate your experience", 400,
                                "rate_app", "Rate App"});
    return true;
}

void RateAppPopup::onClick(Ref* sender) {
    if (!isShown) return;
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    clickedButtonName = node->getName();
    if (clickedButtonName == "rate_app") {
        SoundManager::getInstance()->playSound("click.mp3");
        // The popup stays open afterwards, so another tap calls this again with the same opener.
        PCRateApp(triggeredBy);
    } else if (clickedButtonName == "close") {
        hide();
    }
}

void RateAppPopup::onNewCustomEvent(std::string) {}
void RateAppPopup::onHide() {}
