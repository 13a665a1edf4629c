// The home scene: where its buttons stand on each screen shape, what each of them does, the
// interstitial on entry and the back key.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/ImageView.h"
#include "engine/Sprite.h"
#include "game/play/GameScene.h"
#include "game/progress/GameManager.h"
#include "game/progress/SoundManager.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MoreAppsPopup.h"
#include "game/screens/RateAppPopup.h"
#include "game/screens/SettingsPopup.h"
#include "game/screens/StorePopup.h"
#include "game/ui/CButton.h"
#include "game/ui/CPopup.h"

using engine::Director;
using engine::KeyCode;
using engine::Node;

namespace {

class HomeTest : public screenstest::ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        ASSERT_TRUE(loadAtlas());
    }

    HomeScene* openHome(engine::Size frame = {720, 1280}) {
        setFrameSize(frame);
        HomeScene* home = HomeScene::createScene();
        if (home) runScene(home);
        return home;
    }

    static Node* child(HomeScene* home, const std::string& name) { return home->getLayer()->getChildByName(name); }
};

constexpr float kTolerance = 0.01f;

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

TEST_F(HomeTest, ButtonsStandWhereTheScreenShapePutsThem) {
    struct Case {
        engine::Size frame;
        int screenType;
        float s;
    };
    const Case cases[] = {{{768, 1024}, 1, 0.82f}, {{720, 1280}, 3, 1.0f}, {{1080, 2400}, 5, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        HomeScene* home = openHome(c.frame);
        ASSERT_NE(home, nullptr);
        ASSERT_EQ(home->getScreenHeightType(), c.screenType);
        const float w = home->getVisibleSize().width;
        const float h = home->getVisibleSize().height;

        const char* modes[] = {"infinite", "moves", "timed", "leaderboard"};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(modes[i]);
            Node* button = child(home, modes[i]);
            ASSERT_NE(button, nullptr);
            const float y = h * 0.62f - 132 * c.s * static_cast<float>(i) - (i == 3 ? 23.0f : 0.0f);
            EXPECT_NEAR(button->getPositionX(), w * 0.5f, kTolerance);
            EXPECT_NEAR(button->getPositionY(), y, kTolerance);
            EXPECT_NEAR(button->getScale(), 0.95f * c.s, 1e-5);
        }
        const float spacing = child(home, "infinite")->getPositionY() - child(home, "moves")->getPositionY();
        EXPECT_NEAR(spacing, c.screenType == 1 ? 108.24f : 132.0f, kTolerance);

        const char* icons[] = {"more_apps", "store", "rate_app", "settings"};
        const float xs[] = {210, 336.67f, 463.33f, 590};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(icons[i]);
            auto* button = dynamic_cast<CButton*>(child(home, icons[i]));
            ASSERT_NE(button, nullptr);
            EXPECT_NEAR(button->getPositionX(), xs[i], kTolerance);
            EXPECT_NEAR(button->getPositionY(), h * 0.15f, kTolerance);
            EXPECT_NEAR(button->getScale(), 1.2f * c.s, 1e-5);
            EXPECT_EQ(button->getContentSize(), engine::Size(70, 70));
            EXPECT_EQ(button->getOpacity(), 0) << "only the icon shows";
            ASSERT_EQ(button->getChildrenCount(), 1u);
            Node* icon = button->getChildren()[0];
            EXPECT_EQ(dynamic_cast<engine::Sprite*>(icon)->getSpriteFrame(),
                      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(std::string(icons[i]) + ".png"));
            EXPECT_EQ(icon->getColor(), engine::Color3B(72, 158, 147));
            EXPECT_EQ(icon->getDisplayedOpacity(), 255) << "the square's opacity must not reach the icon";
            EXPECT_EQ(icon->getPosition(), engine::Vec2(35, 35));
            EXPECT_EQ(icon->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
        }

        // Nothing runs off the screen, and no two buttons overlap.
        std::vector<engine::Rect> boxes;
        for (Node* node : home->getLayer()->getChildren()) {
            if (node == home->getHeaderBar()) continue;
            const engine::Rect box = node->getWorldBoundingBox();
            EXPECT_GE(box.getMinX(), 0) << node->getName();
            EXPECT_LE(box.getMaxX(), w) << node->getName();
            EXPECT_GE(box.getMinY(), 0) << node->getName();
            EXPECT_LE(box.getMaxY(), h) << node->getName();
            if (!node->getName().empty()) {
                for (const engine::Rect& other : boxes) EXPECT_FALSE(overlap(box, other)) << node->getName();
                boxes.push_back(box);
            }
        }
        Node* title = home->getLayer()->getChildren().front();
        EXPECT_NEAR(title->getPositionY(), h * 0.82f, kTolerance);
        EXPECT_NEAR(title->getScale(), c.s, 1e-5);
    }
}

TEST_F(HomeTest, ModeButtonsReplaceHomeWithAGameOfTheirMode) {
    struct Case {
        const char* button;
        GameMode mode;
    };
    const Case cases[] = {{"infinite", kGameModeEndless}, {"moves", kGameModeMoves}, {"timed", kGameModeTimed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_NE(openHome(), nullptr);
        ASSERT_TRUE(press(c.button));
        stepFrame();
        auto* game = running<GameScene>();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getGameMode(), c.mode);
        EXPECT_EQ(timesPlayed("click.mp3"), 0) << "the mode buttons make no sound of their own";
    }
}

TEST_F(HomeTest, TheLeaderboardButtonAsksThePlatformAndStays) {
    HomeScene* home = openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(press("leaderboard"));
    stepFrame();
    EXPECT_EQ(callsTo("showLeaderboard").size(), 1u);
    EXPECT_EQ(running<HomeScene>(), home);
}

TEST_F(HomeTest, TheWholeIconSquareTakesTheTouch) {
    HomeScene* home = openHome();
    ASSERT_NE(home, nullptr);
    auto* settings = dynamic_cast<CButton*>(child(home, "settings"));
    ASSERT_NE(settings, nullptr);
    const engine::Rect box = settings->getWorldBoundingBox();
    // Just inside the square's corner, well away from the icon in its middle.
    touchDown({box.getMinX() + 2, box.getMaxY() - 2});
    EXPECT_NEAR(settings->getScale(), 1.2f * 1.05f, 1e-5) << "the touch did not reach the button";
    touchUp({box.getMinX() + 2, box.getMaxY() - 2});
    EXPECT_NEAR(settings->getScale(), 1.2f, 1e-5);
}

TEST_F(HomeTest, EnteringHomeShowsAnInterstitialOnlyWhenOneIsDue) {
    platform().boolResults["isAdAvailable"] = true;
    GameManager::getInstance();  // the pacing timer counts from here
    runSeconds(119);
    ASSERT_NE(openHome(), nullptr);
    EXPECT_TRUE(callsTo("showInterstitialAd").empty()) << "shown before 120 s";

    runSeconds(1);
    ASSERT_NE(openHome(), nullptr);
    EXPECT_EQ(callsTo("showInterstitialAd").size(), 1u);

    runSeconds(60);
    ASSERT_NE(openHome(), nullptr);
    EXPECT_EQ(callsTo("showInterstitialAd").size(), 1u) << "a second one within 120 s";
}

TEST_F(HomeTest, BackWithNoPopupClicksAndAsksThePlatformToLeave) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        platform().calls.clear();
        engine::AudioEngine::clearPlayedFiles();
        SoundManager::getInstance()->setSoundEnabled(soundOn);
        ASSERT_NE(openHome(), nullptr);
        keyRelease(KeyCode::Back);
        EXPECT_EQ(timesPlayed("click.mp3"), soundOn ? 1 : 0);
        EXPECT_EQ(callsTo("handleGameExit").size(), 1u);
        EXPECT_FALSE(Director::getInstance()->isEnded()) << "leaving is the platform's decision";
    }
}

template <typename T>
T* topPopup(HomeScene* home) {
    engine::ImageView* overlay = home->getOverlayLayer();
    return overlay->getChildrenCount() ? dynamic_cast<T*>(overlay->getChildren().back()) : nullptr;
}

TEST_F(HomeTest, IconButtonsOpenTheirPopups) {
    struct Case {
        const char* button;
        std::function<CPopup*(HomeScene*)> shown;
    };
    const Case cases[] = {
        {"store", [](HomeScene* h) { return topPopup<StorePopup>(h); }},
        {"rate_app", [](HomeScene* h) { return topPopup<RateAppPopup>(h); }},
        {"more_apps", [](HomeScene* h) { return topPopup<MoreAppsPopup>(h); }},
        {"settings", [](HomeScene* h) { return topPopup<SettingsPopup>(h); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        HomeScene* home = openHome();
        ASSERT_NE(home, nullptr);
        engine::AudioEngine::clearPlayedFiles();
        ASSERT_TRUE(press(c.button));
        CPopup* popup = c.shown(home);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->getIsShown());
        EXPECT_EQ(timesPlayed("popup.mp3"), 1) << "the popup's own sound, and no click besides";
        EXPECT_EQ(timesPlayed("click.mp3"), 0);
        EXPECT_EQ(running<HomeScene>(), home);
    }
    HomeScene* home = openHome();
    ASSERT_TRUE(press("rate_app"));
    ASSERT_NE(topPopup<RateAppPopup>(home), nullptr);
    EXPECT_EQ(topPopup<RateAppPopup>(home)->getTriggeredBy(), "home_scene");
}

TEST_F(HomeTest, BackFirstClosesTheStoreThenAsksToLeave) {
    HomeScene* home = openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(press("store"));
    CPopup* store = topPopup<StorePopup>(home);
    ASSERT_NE(store, nullptr);
    runSeconds(0.7);

    keyRelease(KeyCode::Back);
    EXPECT_FALSE(store->getIsShown());
    EXPECT_TRUE(callsTo("handleGameExit").empty());
    runSeconds(0.7);
    EXPECT_EQ(home->getOverlayLayer()->getChildrenCount(), 0u);

    keyRelease(KeyCode::Back);
    EXPECT_EQ(callsTo("handleGameExit").size(), 1u);
}

}  // namespace
