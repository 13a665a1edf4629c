/*
 * Builds the yes/no question and acts on the answer only after the popup has left. Both answer
 * buttons, like the close button, report to onClick, which keeps the sender's name in
 * clickedButtonName and starts hide(); onHide later reads that name. Splitting it this way lets
 * the panel finish leaving before the scene is replaced.
 */
#include "game/screens/LeavePopup.h"

#include <new>

#include "engine/Sprite.h"
#include "game/progress/GameManager.h"
#include "game/screens/BaseScene.h"
#include "game/screens/HomeScene.h"
#include "game/ui/CButton.h"
#include "game/ui/CLabel.h"
#include "game/ui/GameFonts.h"

using namespace engine;

namespace {
constexpr Color3B kTextColor{114, 108, 96};
constexpr unsigned kCaptionColor = 0xF0E4CA;  // 240, 228, 202
constexpr int kYesTint = 0xE28861;            // 226, 136, 97
constexpr int kNoTint = 0x9AC066;             // 154, 192, 102
constexpr Size kAnswerSize{220, 100};
constexpr float kAnswerOffset = 130;
}  // namespace

LeavePopup* LeavePopup::createPopup(BaseScene* scene) { return createAndInit(new (std::nothrow) LeavePopup(), scene); }

bool LeavePopup::init(BaseScene* owner) {
    // Comes first because the positions below are fractions of panelSize.
    if (!CPopup::init(owner, kPanelSide, kPanelSide)) return false;
    const float w = panelSize.width;
    const float h = panelSize.height;

    if (CLabel* title = CLabel::create("Are you sure?", 50, kBoldFont)) {
        title->setColor(kTextColor);
        title->setLineSpacing(-20);
        title->setPosition(w * 0.5f, h - 90);
        addChild(title);
    }
    if (Sprite* warning = Sprite::createWithSpriteFrameName("warning.png")) {
        warning->setColor(kTextColor);
        warning->setPosition(w * 0.5f, h * 0.65f);
        warning->setScale(1.5f);
        addChild(warning);
    }
    if (CLabel* message = CLabel::create("You current progress\nwill be lost!", 40, kBoldFont)) {
        message->setColor(kTextColor);
        message->setPosition(w * 0.5f, h * 0.4f);
        addChild(message);
    }
    // On the 640 panel the answers stand at x = 190 and x = 450. Their centres are 260 apart and
    // each is 220 wide, which leaves 40 between them; a wider kAnswerSize needs a larger
    // kAnswerOffset.
    addAnswerButton("yes", "Yes", kYesTint, w * 0.5f - kAnswerOffset);
    addAnswerButton("no", "No", kNoTint, w * 0.5f + kAnswerOffset);
    return true;
}

void LeavePopup::addAnswerButton(const std::string& name, const std::string& caption, int tint, float x) {
    CButton* button = CButton::create("round_rect_2.png", tint, TextureResType::Plist);
    if (!button) return;
    button->setScale9Enabled(true);
    button->setContentSize(kAnswerSize);
    button->addText(caption, kCaptionColor, 42, kRegularFont, {0.5f, 0.5f}, {0.5f, 0.5f}, TextHAlignment::Center);
    button->setPosition(x, panelSize.height * 0.17f);
    button->setOverStateScale(1.05f);
    button->addClickListener([this](Ref* sender) { onClick(sender); }, name);
    addChild(button);
}

void LeavePopup::onClick(Ref* sender) {
    // A second tap while the panel slides out must not turn "No" into "Yes".
    if (!isShown) return;
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    // Stored before hide(), since onHide decides by this name.
    clickedButtonName = node->getName();
    hide();
}

void LeavePopup::onNewCustomEvent(std::string) {}

void LeavePopup::onHide() {
    // The home scene is created only for "yes"; with another name the running game stays as it is.
    if (clickedButtonName == "yes") GameManager::getInstance()->loadScene(HomeScene::createScene(), false);
}
