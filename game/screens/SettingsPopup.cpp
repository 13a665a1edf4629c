#include "game/screens/SettingsPopup.h"

#include <new>

#include "engine/ImageView.h"
#include "engine/Sprite.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/progress/SoundManager.h"
#include "game/screens/BaseScene.h"
#include "game/screens/CreditScene.h"
#include "game/ui/CButton.h"
#include "game/ui/CLabel.h"
#include "game/ui/GameFonts.h"

using namespace engine;

namespace {
constexpr Color3B kTextColor{114, 108, 96};
constexpr Color3B kCream{240, 228, 202};
constexpr Size kRowSize{540, 96};
constexpr int kSoundTint = 0x52A89D;    // 82, 168, 157
constexpr int kCreditsTint = 0xE5993B;  // 229, 153, 59
constexpr int kContactTint = 0xE28861;  // 226, 136, 97
constexpr const char* kSoundOn = "Sound On";
constexpr const char* kSoundOff = "Sound Off";
}  // namespace

SettingsPopup* SettingsPopup::createPopup(BaseScene* scene) {
    return createAndInit(new (std::nothrow) SettingsPopup(), scene);
}

bool SettingsPopup::init(BaseScene* owner) {
    if (!CPopup::init(owner, kPanelSide, kPanelSide)) return false;
    const float h = panelSize.height;
    addTitle();
    const std::string soundText = SoundManager::getInstance()->isSoundEnabled() ? kSoundOn : kSoundOff;
    // Rows from h × 0.7 down, h × 0.18 apart.
    addRow({"sound", kSoundTint, h * 0.7f, "sound.png", 160, 0.8f, soundText, 200});
    addRow({"credits", kCreditsTint, h * 0.52f, "info.png", 190, 0.85f, "Credits", 230});
    addRow({"support", kContactTint, h * 0.34f, "mail.png", 180, 0.85f, "Support", 220});
    addRow({"share", kContactTint, h * 0.16f, "share.png", 160, 0.85f, "Share App", 200});
    return true;
}

void SettingsPopup::addTitle() {
    CLabel* title = CLabel::create("Settings", 50, kBoldFont);
    if (!title) return;
    title->setColor(kTextColor);
    title->setPosition(panelSize.width * 0.54f, panelSize.height - 70);
    addChild(title);

    if (Sprite* icon = Sprite::createWithSpriteFrameName("settings.png")) {
        const Rect box = title->getBoundingBox();
        icon->setColor(kTextColor);
        icon->setPosition(box.getMinX() - 40, box.getMidY());
        addChild(icon);
    }
}

void SettingsPopup::addRow(const Row& row) {
    CButton* button = CButton::create("round_rect_2.png", row.tint, TextureResType::Plist);
    if (!button) return;
    button->setScale9Enabled(true);
    button->setContentSize(kRowSize);
    button->setPosition(panelSize.width * 0.5f, row.y);
    button->setCascadeOpacityEnabled(true);
    button->setOverStateScale(1.05f);
    button->addClickListener([this](Ref* sender) { onClick(sender); }, row.name);
    addChild(button);
    const float midY = kRowSize.height * 0.5f;

    if (ImageView* icon = ImageView::create(row.icon, TextureResType::Plist)) {
        icon->setColor(kCream);
        icon->setPosition(row.iconX, midY);
        icon->setScale(row.iconScale);
        button->addChild(icon);
    }
    if (CLabel* text = CLabel::create(row.text, 38, kBoldFont)) {
        text->setColor(kCream);
        text->setAdditionalKerning(2);
        text->setAnchorPoint({0, 0.5f});
        text->setHorizontalAlignment(TextHAlignment::Left);
        text->setPosition(row.textX, midY);
        if (std::string(row.name) == "sound") text->setName(kSoundTextName);
        button->addChild(text);
    }
}

void SettingsPopup::toggleSound(Node* button) {
    SoundManager* sounds = SoundManager::getInstance();
    auto* text = dynamic_cast<Label*>(button->getChildByName(kSoundTextName));
    if (sounds->isSoundEnabled()) {
        sounds->setSoundEnabled(false);
        if (text) text->setString(kSoundOff);
        PCTrackEvent("sound_off", "");
    } else {
        sounds->setSoundEnabled(true);
        if (text) text->setString(kSoundOn);
        PCTrackEvent("sound_on", "");
    }
    // After the switch, so switching off is silent and switching on is heard.
    sounds->playSound("click.mp3");
}

void SettingsPopup::onClick(Ref* sender) {
    if (!isShown) return;
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    clickedButtonName = node->getName();
    if (clickedButtonName == "sound") {
        toggleSound(node);
    } else if (clickedButtonName == "credits" || clickedButtonName == "close") {
        hide();
    } else if (clickedButtonName == "support") {
        SoundManager::getInstance()->playSound("click.mp3");
        PCContactSupport();
    } else if (clickedButtonName == "share") {
        SoundManager::getInstance()->playSound("click.mp3");
        PCShare();
    }
}

void SettingsPopup::onNewCustomEvent(std::string) {}

void SettingsPopup::onHide() {
    if (clickedButtonName != "credits") return;
    SoundManager::getInstance()->playSound("click.mp3");
    GameManager::getInstance()->loadScene(CreditScene::createScene(), false);
}
