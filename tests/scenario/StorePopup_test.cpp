// The store popup: the balance follows a rewarded video while the popup stays open, only the
// coins-changed notification redraws it, and the video row asks the platform every time.
#include <gtest/gtest.h>

#include <string>

#include "PopupFixture.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/screens/StorePopup.h"

using engine::KeyCode;

namespace {

// Opens the store popup over a host screen and compares the balance on its label with the coins
// GameManager holds. A press on the video row only asks the platform for a video; the tests then
// call handleWatchVideoCompleted themselves to deliver the reward of 300 coins. Label and manager
// can therefore be told apart: the manager's count may move while the label waits for its
// notification or, once the popup is gone, stays as it was.
class StorePopupTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        ASSERT_NE(startHost(), nullptr);
    }
    StorePopup* open() { return showAndSettle(StorePopup::createPopup(host)); }
    // The label is searched anew on each call, and the result is null if the child is missing or
    // is not a label.
    static engine::Label* balance(StorePopup* popup) {
        return dynamic_cast<engine::Label*>(popup->getChildByName(StorePopup::kCoinLabelName));
    }
};

TEST_F(StorePopupTest, ARewardedVideoRaisesTheBalanceWithoutReopening) {
    StorePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    engine::Label* coins = balance(popup);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getString(), "1000");
    // Taken before the reward, so the position can be compared after the text changes from 1000 to
    // 1300.
    const float leftEdge = coins->getBoundingBox().getMinX();

    ASSERT_TRUE(press("watch_ad"));
    EXPECT_EQ(callsTo("showRewardedVideo").size(), 1u);
    EXPECT_EQ(timesPlayed("click.mp3"), 1);
    handleWatchVideoCompleted();

    EXPECT_EQ(coins->getString(), "1300");
    EXPECT_EQ(balance(popup), coins) << "the same label, on the same popup";
    EXPECT_TRUE(popup->getIsShown());
    EXPECT_FLOAT_EQ(coins->getBoundingBox().getMinX(), leftEdge) << "the balance grows to the right";
}

TEST_F(StorePopupTest, OnlyTheCoinsNotificationRedrawsTheBalance) {
    StorePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    GameManager* game = GameManager::getInstance();
    // The manager now holds 700, but with false as the second argument the label goes on showing
    // 1000, which lets the loop below tell a redraw from no redraw.
    game->addCoins(-300, false);

    // "notif_10" and "notif_1 " both begin with the right name, so a prefix comparison would
    // redraw by mistake; only an exact match passes.
    for (const char* other : {"notif_2", "", "notif_10", "notif_1 "}) {
        game->triggerNotification(other);
        EXPECT_EQ(balance(popup)->getString(), "1000") << "'" << other << "'";
    }
    game->triggerNotification("notif_1");
    EXPECT_EQ(balance(popup)->getString(), "700");
}

TEST_F(StorePopupTest, EveryTapOnTheVideoRowAsksAgainAndThePopupStays) {
    StorePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    for (int tap = 1; tap <= 2; ++tap) {
        ASSERT_TRUE(press("watch_ad"));
        runSeconds(0.5);
        // Calls and clicks are not cleared between taps, so both totals equal the number of the
        // tap.
        EXPECT_EQ(callsTo("showRewardedVideo").size(), size_t(tap));
        EXPECT_EQ(timesPlayed("click.mp3"), tap);
        EXPECT_EQ(popupOnTop(), popup);
        EXPECT_TRUE(popup->getIsShown());
    }
    // Both rewards arrive after both requests, and each must count: 1000 + 2 * 300 = 1600.
    for (int video = 0; video < 2; ++video)
        handleWatchVideoCompleted();
    EXPECT_EQ(balance(popup)->getString(), "1600");
    EXPECT_EQ(GameManager::getInstance()->getCoins(), 1600);
}

TEST_F(StorePopupTest, AClosedStoreNoLongerListensButTheRewardStillCounts) {
    for (const char* way : {"close", "back key"}) {
        SCOPED_TRACE(way);
        ASSERT_NE(startHost(), nullptr);
        StorePopup* popup = open();
        ASSERT_NE(popup, nullptr);
        // This reference keeps the popup alive after it has left the screen, so its label can
        // still be read below.
        engine::RefPtr<StorePopup> keep(popup);
        // Read on every pass, because the reward from the previous pass may already be in the
        // balance.
        const int before = GameManager::getInstance()->getCoins();
        if (std::string(way) == "back key")
            keyRelease(KeyCode::Back);
        else
            ASSERT_TRUE(press(way));
        runSeconds(kExit);
        EXPECT_EQ(popupOnTop(), nullptr);
        EXPECT_EQ(host->backPresses, 0);

        handleWatchVideoCompleted();
        // Starting from 1000, the manager ends at 1300 while the label of the closed popup still
        // reads 1000.
        EXPECT_EQ(GameManager::getInstance()->getCoins(), before + 300);
        EXPECT_EQ(balance(popup)->getString(), std::to_string(before)) << "a removed popup hears nothing";
    }
}

TEST_F(StorePopupTest, TheVideoRowCarriesTheRewardAndATagOnItsRightEdge) {
    StorePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    engine::Node* row = popup->getChildByName("watch_ad");
    ASSERT_NE(row, nullptr);
    engine::ImageView* tag = nullptr;
    std::string reward;
    for (engine::Node* child : row->getChildren()) {
        // The tag is recognised by having a child, its caption; images without children are passed
        // over.
        if (auto* image = dynamic_cast<engine::ImageView*>(child); image && image->getChildrenCount()) tag = image;
        if (dynamic_cast<engine::Label*>(child)) reward = textOf(child);
    }
    EXPECT_EQ(reward, "300 Coins");
    ASSERT_NE(tag, nullptr);
    ASSERT_EQ(tag->getChildrenCount(), 1u);
    EXPECT_EQ(textOf(tag->getChildren()[0]), "Watch Ad");
    EXPECT_EQ(tag->getContentSize(), engine::Size(280, 105));
    // The tag's bounding box is in the row's coordinates, so its right edge is compared with the
    // row's width and not with a position on the screen.
    EXPECT_FLOAT_EQ(tag->getBoundingBox().getMaxX(), row->getContentSize().width);
    // The insets come from the frame's own pixels, whatever the atlas packs it at.
    const engine::Size px = tag->getSpriteFrame()->getRectInPixels().size;
    // An inset of 0.49 from the left or the bottom puts the start of the stretched part just short
    // of the middle: 49 pixels into a frame of 100.
    EXPECT_FLOAT_EQ(tag->getCapInsets().origin.x, px.width * 0.49f);
    EXPECT_FLOAT_EQ(tag->getCapInsets().origin.y, px.height * 0.49f);
}

}  // namespace
