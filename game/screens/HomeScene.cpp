/*
 * Lays out the main menu and routes its taps. init runs the base class first and then adds the
 * title, a column of four wide buttons and a row of four icon buttons to mainLayer. Each button
 * carries a name, and its listener hands the button to onClick, which compares that name to load a
 * game scene, open a popup or call the platform. Names it does not handle go on to
 * BaseScene::onClick.
 */
#include "game/screens/HomeScene.h"

#include <array>
#include <new>

#include "engine/Sprite.h"
#include "game/platform/PlatformBridge.h"
#include "game/play/GameScene.h"
#include "game/progress/GameManager.h"
#include "game/progress/SoundManager.h"
#include "game/screens/MoreAppsPopup.h"
#include "game/screens/RateAppPopup.h"
#include "game/screens/StorePopup.h"
#include "game/ui/CButton.h"

using namespace engine;

namespace {
constexpr float kPressedScale = 1.05f;
constexpr float kMenuButtonScale = 0.95f;
constexpr float kIconButtonScale = 1.2f;
constexpr float kIconButtonSide = 70;
// The leaderboard is set a little apart from the three modes.
constexpr float kLeaderboardGap = 23;
}  // namespace

HomeScene* HomeScene::createScene() { return createAndInit(new (std::nothrow) HomeScene()); }

bool HomeScene::init() {
    // Has to succeed before the add methods run, as they place their nodes in mainLayer by
    // visibleSize.
    if (!BaseScene::init()) return false;
    addTitle();
    addMenuButtons();
    addIconButtons();
    return true;
}

void HomeScene::addTitle() {
    Sprite* title = Sprite::createWithSpriteFrameName("title.png");
    if (!title) return;
    title->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.82f);
    title->setScale(getLayoutScale());
    mainLayer->addChild(title);
}

void HomeScene::addMenuButtons() {
    const float s = getLayoutScale();
    // Each name does two jobs: it completes the frame name, as in "btn_moves.png", and it is what
    // onClick compares. Renaming one means changing both.
    const std::array<const char*, 4> names = {"infinite", "moves", "timed", "leaderboard"};
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string name = names[i];
        CButton* button = CButton::create("btn_" + name + ".png", -1, TextureResType::Plist);
        if (!button) continue;
        // At scale 1 and a height of 1280 the modes sit at 793.6, 661.6 and 529.6; the leaderboard
        // would be at 397.6 and drops to 374.6. The spacing shrinks with the layout scale, but the
        // extra gap does not.
        float y = visibleSize.height * 0.62f - kModeButtonSpacing * s * static_cast<float>(i);
        if (i == 3) y -= kLeaderboardGap;
        button->setPosition(visibleSize.width * 0.5f, y);
        button->setScale(kMenuButtonScale * s);
        button->setOverStateScale(kPressedScale);
        button->addClickListener([this](Ref* sender) { onClick(sender); }, name);
        mainLayer->addChild(button);
    }
}

void HomeScene::addIconButtons() {
    const float s = getLayoutScale();
    const std::array<const char*, 4> names = {"more_apps", "store", "rate_app", "settings"};
    // Three steps span four icons between the margins: a width of 1080 gives (1080 - 420) / 3 =
    // 220, so the centres are at 210, 430, 650 and 870, the last again 210 from the edge.
    const float step = (visibleSize.width - 2 * kIconRowMargin) / static_cast<float>(names.size() - 1);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string name = names[i];
        CButton* button = CButton::create("square.png", -1, TextureResType::Plist);
        if (!button) continue;
        button->setScale9Enabled(true);
        button->setContentSize({kIconButtonSide, kIconButtonSide});
        // Only the icon shows, yet the whole square takes touches; the icon keeps its own opacity.
        button->setOpacity(0);
        button->addIcon(name + ".png", kIconColor, {0.5f, 0.5f}, {0.5f, 0.5f});
        button->setPosition(kIconRowMargin + step * static_cast<float>(i), visibleSize.height * 0.15f);
        button->setScale(kIconButtonScale * s);
        button->setOverStateScale(kPressedScale);
        button->addClickListener([this](Ref* sender) { onClick(sender); }, name);
        mainLayer->addChild(button);
    }
}

// Asks for the ad on each entry of the scene, not once at creation.
void HomeScene::onEnter() {
    BaseScene::onEnter();
    PCShowFullscreenAd();
}

void HomeScene::onClick(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    const std::string& name = node->getName();
    if (name == "infinite") {
        GameManager::getInstance()->loadScene(GameScene::createScene(kGameModeEndless), false);
    } else if (name == "moves") {
        GameManager::getInstance()->loadScene(GameScene::createScene(kGameModeMoves), false);
    } else if (name == "timed") {
        GameManager::getInstance()->loadScene(GameScene::createScene(kGameModeTimed), false);
    } else if (name == "leaderboard") {
        PCShowLeaderboard();
    } else if (name == "store") {
        // A popup that could not be built is null, and the tap then does nothing.
        if (StorePopup* popup = StorePopup::createPopup(this)) popup->show();
    } else if (name == "rate_app") {
        if (RateAppPopup* popup = RateAppPopup::createPopup(this, "home_scene")) popup->show();
    } else if (name == "more_apps") {
        if (MoreAppsPopup* popup = MoreAppsPopup::createPopup(this)) popup->show();
    } else {
        // "settings" has no branch above, so its tap is handled by the base scene.
        BaseScene::onClick(sender);
    }
}

void HomeScene::onNewCustomEvent(std::string) {}

void HomeScene::onBackButtonPressed() {
    SoundManager::getInstance()->playSound("click.mp3");
    PCHandleGameExit();
}
