/*
 * Builds the settings panel as a column of rows and carries out what each row stands for. init
 * reads the current sound and colour-mark settings for the captions and describes each row to
 * addRow, which makes a button with an icon and a text. Taps arrive in onClick by row name: the
 * two switches change their setting and caption in place, support and share call the platform, and
 * credits closes the popup first and loads its scene from onHide.
 */
#include "game/screens/SettingsPopup.h"

#include <new>

#include "engine/Director.h"
#include "engine/ImageView.h"
#include "engine/Sprite.h"
#include "game/board/StickMark.h"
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
constexpr int kMarksTint = 0x96628C;    // 150, 98, 140
constexpr const char* kMarksOn = "Colour marks On";
constexpr const char* kMarksOff = "Colour marks Off";
// The rows' layout on the first, square panel: the first row 0.3 of the side below the top, the
// rows 0.18 of it apart. A row more makes the panel taller by one such step.
constexpr float kFirstRowDepth = SettingsPopup::kPanelSide * 0.3f;
// With a side of 640 a step is 115.2, which leaves 19.2 between rows 96 high; the first row is
// centred 192 below the top.
constexpr float kRowStep = SettingsPopup::kPanelSide * 0.18f;
}  // namespace

SettingsPopup* SettingsPopup::createPopup(BaseScene* scene) {
    return createAndInit(new (std::nothrow) SettingsPopup(), scene);
}

bool SettingsPopup::init(BaseScene* owner) {
    constexpr int kRows = 5;
    // Four rows fit the square panel, so five add one step: a side of 640 gives a height of 755.2.
    // Adding a row means raising kRows along with a new addRow call.
    if (!CPopup::init(owner, kPanelSide, kPanelSide + (kRows - 4) * kRowStep)) return false;
    const float top = panelSize.height;
    // Counts down from the top, so a taller panel keeps the title and first row at the same
    // distance from its upper edge. At a height of 755.2 the rows are at 563.2, 448, 332.8, 217.6
    // and 102.4; four rows on 640 would also end at 102.4.
    const auto rowY = [top](int i) { return top - kFirstRowDepth - i * kRowStep; };
    addTitle();
    const std::string soundText = SoundManager::getInstance()->isSoundEnabled() ? kSoundOn : kSoundOff;
    const std::string marksText = GameManager::getInstance()->isColourMarksEnabled() ? kMarksOn : kMarksOff;
    // The first entry of each row is the name onClick compares, and addRow also looks for "sound"
    // and "marks" to find the switches.
    addRow({"sound", kSoundTint, rowY(0), "sound.png", 160, 0.8f, soundText, 200});
    addRow({"credits", kCreditsTint, rowY(1), "info.png", 190, 0.85f, "Credits", 230});
    addRow({"support", kContactTint, rowY(2), "mail.png", 180, 0.85f, "Support", 220});
    addRow({"share", kContactTint, rowY(3), "share.png", 160, 0.85f, "Share App", 200});
    addRow({"marks", kMarksTint, rowY(4), "hash.png", 95, 0.8f, marksText, 135});
    return true;
}

void SettingsPopup::addTitle() {
    CLabel* title = CLabel::create("Settings", 50, kBoldFont);
    if (!title) return;
    title->setColor(kTextColor);
    title->setPosition(panelSize.width * 0.54f, panelSize.height - 70);
    addChild(title);

    if (Sprite* icon = Sprite::createWithSpriteFrameName("settings.png")) {
        // Taken after the title has its position, because the icon is set 40 to the left of the
        // title's actual edge, whatever its width.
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
    // The icon and text are children of the button, so their positions are in the row's own space:
    // half of 96 is 48.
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
        // Both switches use the same name for their text. The lookup goes through the tapped
        // button's own children, so the two do not clash; without the name the caption could not
        // be updated.
        if (std::string(row.name) == "sound" || std::string(row.name) == "marks") text->setName(kSoundTextName);
        button->addChild(text);
    }
}

// Flips the stored setting and then brings the caption and the sticks on screen into line with it.
// A row without its text still switches; only the caption update is skipped.
void SettingsPopup::toggleColourMarks(Node* button) {
    GameManager* game = GameManager::getInstance();
    const bool on = !game->isColourMarksEnabled();
    game->setColourMarksEnabled(on);
    if (auto* text = dynamic_cast<Label*>(button->getChildByName(kSoundTextName))) text->setString(on ? kMarksOn : kMarksOff);
    // Sticks already on screen (a game behind the popup) change at once.
    StickMark::refreshTree(Director::getInstance()->getRunningScene());
    SoundManager::getInstance()->playSound("click.mp3");
}

// Works from the manager's current state, not from the caption, and reports a separate event for
// each direction.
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

// Only "credits" and "close" hide the popup; the other rows leave it open for further taps. The
// name is stored before hide() because onHide needs it.
void SettingsPopup::onClick(Ref* sender) {
    if (!isShown) return;
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    clickedButtonName = node->getName();
    if (clickedButtonName == "marks") {
        toggleColourMarks(node);
        return;
    }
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
    // Closing by another way leaves the scene alone. For "credits" the scene is loaded here and
    // not in onClick, so the popup goes first.
    if (clickedButtonName != "credits") return;
    SoundManager::getInstance()->playSound("click.mp3");
    GameManager::getInstance()->loadScene(CreditScene::createScene(), false);
}
