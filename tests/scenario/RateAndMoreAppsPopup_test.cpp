// The rate-app and more-apps popups: each tap hands over to the platform again with its event,
// the popup stays until it is closed, and both close by their button or the back key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PopupFixture.h"
#include "engine/KeyValueStore.h"
#include "game/platform/PlatformBridge.h"
#include "game/screens/MoreAppsPopup.h"
#include "game/screens/RateAppPopup.h"

using engine::KeyCode;

namespace {

// Drives the rate-app and more-apps popups through the scene that startHost brings up, one popup
// at a time on top of it. A test shows the popup and lets it settle, presses its buttons by name
// or releases the back key, then compares what the platform, the sound player and the key-value
// store recorded. The records grow with the taps, so an expected count fits only the calls made
// since the start or the last clear. The host has to run before a popup is created, because the
// popup is created on it.
class InvitationPopupTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        ASSERT_NE(startHost(), nullptr);
    }
};

TEST_F(InvitationPopupTest, RatingTwiceSendsTwoEventsFromItsOpenerAndStays) {
    CPopup* popup = showAndSettle(RateAppPopup::createPopup(host, "home_scene"));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(engine::KeyValueStore::getInstance()->getBoolForKey("rate_app_btn_clicked", false));

    for (size_t tap = 1; tap <= 2; ++tap) {
        ASSERT_TRUE(press("rate_app"));
        // The count constructor repeats one text: after the second tap the list must hold two
        // equal entries, so a tap that sent nothing and a tap that sent twice both fail.
        EXPECT_EQ(trackedEvents(), std::vector<std::string>(tap, R"(rate_app {"triggered_by":"home_scene"})"));
        EXPECT_EQ(callsTo("rateApp").size(), tap);
        EXPECT_EQ(timesPlayed("click.mp3"), long(tap));
    }
    EXPECT_TRUE(engine::KeyValueStore::getInstance()->getBoolForKey("rate_app_btn_clicked", false));
    runSeconds(kExit);
    EXPECT_EQ(popupOnTop(), popup);
    EXPECT_TRUE(popup->getIsShown());
}

TEST_F(InvitationPopupTest, TheOpenerTravelsWithTheEventAsValidJson) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"game_scene", R"({"triggered_by":"game_scene"})"},
        {R"(say "hi")", R"({"triggered_by":"say \"hi\""})"},
    };
    for (const auto& [opener, params] : cases) {
        SCOPED_TRACE(opener);
        // Both openers run in one test, and the check below wants exactly one event, so the first
        // round's calls must be gone before the second.
        platform().calls.clear();
        ASSERT_NE(startHost(), nullptr);
        auto* popup = showAndSettle(RateAppPopup::createPopup(host, opener));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getTriggeredBy(), opener);
        ASSERT_TRUE(press("rate_app"));
        EXPECT_EQ(trackedEvents(), std::vector<std::string>{"rate_app " + params});
    }
}

TEST_F(InvitationPopupTest, EverySureOpensTheDeveloperPageAgainAndStays) {
    CPopup* popup = showAndSettle(MoreAppsPopup::createPopup(host));
    ASSERT_NE(popup, nullptr);
    for (size_t tap = 1; tap <= 2; ++tap) {
        ASSERT_TRUE(press("more_apps"));
        EXPECT_EQ(trackedEvents(), std::vector<std::string>(tap, "more_apps "));
        EXPECT_EQ(platform().urls, std::vector<std::string>(tap, developerPageUrl()));
        EXPECT_EQ(timesPlayed("click.mp3"), long(tap));
    }
    runSeconds(kExit);
    EXPECT_EQ(popupOnTop(), popup);
}

TEST_F(InvitationPopupTest, BothCloseByTheirButtonOrTheBackKeyWithoutHandingOver) {
    const std::vector<std::pair<const char*, std::function<CPopup*(BaseScene*)>>> popups = {
        {"rate app", [](BaseScene* s) { return RateAppPopup::createPopup(s, "home_scene"); }},
        {"more apps", [](BaseScene* s) { return MoreAppsPopup::createPopup(s); }},
    };
    for (const auto& [label, make] : popups) {
        for (const char* way : {"close", "back key"}) {
            SCOPED_TRACE(testing::Message() << label << ", " << way);
            ASSERT_NE(startHost(), nullptr);
            ASSERT_NE(showAndSettle(make(host)), nullptr);
            // Cleared after the popup has settled, so the empty lists below speak only of the
            // closing itself.
            platform().calls.clear();
            if (std::string(way) == "back key")
                keyRelease(KeyCode::Back);
            else
                ASSERT_TRUE(press(way));
            runSeconds(kExit);
            EXPECT_EQ(popupOnTop(), nullptr);
            // The back key must stop at the popup: a count of 1 would mean the host scene took the
            // same key as well.
            EXPECT_EQ(host->backPresses, 0);
            EXPECT_TRUE(trackedEvents().empty());
            EXPECT_TRUE(callsTo("rateApp").empty());
        }
    }
    // This loop clears the calls but not the urls, so one check at the end covers all four rounds.
    EXPECT_TRUE(platform().urls.empty());
}

}  // namespace
