// A full-screen advert covers the game as on a phone: while an interstitial or a rewarded video
// is open the running scene stands still (a timed game's clock, its actions), an endless game is
// saved as when the app goes to the background, and everything carries on when the card closes.
#include <gtest/gtest.h>

#include "DesktopFixture.h"
#include "app/desktop/AdStandIns.h"
#include "engine/Actions.h"
#include "engine/KeyValueStore.h"
#include "game/play/GameScene.h"
#include "game/progress/GameManager.h"

using app::desktop::kInterstitialName;
using app::desktop::kRewardedVideoName;

namespace {

class DesktopAdsCoverTest : public desktoptest::DesktopFixture {
protected:
    GameScene* startGame(int mode) {
        GameScene* game = GameScene::createScene(mode);
        EXPECT_NE(game, nullptr);
        if (game) runScene(game);
        runSeconds(1.1);
        return game;
    }

    enum class Card { Interstitial, Video };

    void openCard(Card kind) {
        auto& ads = desktop->ads();
        if (kind == Card::Video) {
            ads.showRewardedVideo();
            ASSERT_TRUE(ads.isRewardedVideoShown());
            return;
        }
        ads.loadInterstitial();
        runSeconds(2.1);  // the load runs outside the scene, so it is ready on time either way
        ASSERT_TRUE(ads.isInterstitialAvailable());
        ads.showInterstitial();
        ASSERT_TRUE(ads.isInterstitialShown());
    }

    /// Closes it the way that pays: a click on the interstitial, the video watched to its end.
    void closeCard(Card kind) {
        auto& ads = desktop->ads();
        if (kind == Card::Video) {
            EXPECT_TRUE(ads.finishRewardedVideo());
            return;
        }
        tap({400, 640});
        EXPECT_FALSE(ads.isInterstitialShown());
    }
};

TEST_F(DesktopAdsCoverTest, ATimedGamesClockAndActionsStandStillWhileACardIsOpen) {
    for (Card kind : {Card::Interstitial, Card::Video}) {
        SCOPED_TRACE(kind == Card::Video ? "rewarded video" : "interstitial");
        GameScene* game = startGame(kGameModeTimed);
        ASSERT_NE(game, nullptr);
        auto* mover = engine::Node::create();
        game->addChild(mover);
        mover->runAction(engine::MoveBy::create(10, {100, 0}));
        runSeconds(2);

        openCard(kind);
        const int clock = game->getSecondsLeft();
        const float x = mover->getPositionX();
        runSeconds(2.5);  // shorter than either card
        EXPECT_EQ(game->getSecondsLeft(), clock) << "the clock ran under the card";
        EXPECT_FLOAT_EQ(mover->getPositionX(), x) << "an action ran under the card";

        const int coins = GameManager::getInstance()->getCoins();
        closeCard(kind);
        runSeconds(1.05);
        EXPECT_EQ(game->getSecondsLeft(), clock - 1) << "the clock goes on after the card";
        EXPECT_GT(mover->getPositionX(), x);
        if (kind == Card::Video) {
            EXPECT_EQ(GameManager::getInstance()->getCoins(), coins + 300);
        }
    }
}

TEST_F(DesktopAdsCoverTest, TheCardsOwnCountdownRunsAndEndsTheVideo) {
    GameScene* game = startGame(kGameModeTimed);
    ASSERT_NE(game, nullptr);
    const int coins = GameManager::getInstance()->getCoins();
    openCard(Card::Video);
    const int clock = game->getSecondsLeft();
    runSeconds(5.1);
    EXPECT_FALSE(desktop->ads().isRewardedVideoShown()) << "the countdown stood still with the game";
    EXPECT_EQ(GameManager::getInstance()->getCoins(), coins + 300);
    EXPECT_EQ(game->getSecondsLeft(), clock);
    runSeconds(1.05);
    EXPECT_EQ(game->getSecondsLeft(), clock - 1);
}

TEST_F(DesktopAdsCoverTest, AnEndlessGameIsSavedWhenACardCoversIt) {
    for (Card kind : {Card::Interstitial, Card::Video}) {
        SCOPED_TRACE(kind == Card::Video ? "rewarded video" : "interstitial");
        ASSERT_NE(startGame(kGameModeEndless), nullptr);
        auto* store = engine::KeyValueStore::getInstance();
        store->deleteValueForKey("endless_progress");
        store->flush();
        openCard(kind);
        EXPECT_NE(store->getStringForKey("endless_progress", ""), "") << "not saved when covered";
        closeCard(kind);
    }
}

TEST_F(DesktopAdsCoverTest, ClosingTheVideoEarlyAlsoLetsTheGameGoOn) {
    GameScene* game = startGame(kGameModeTimed);
    ASSERT_NE(game, nullptr);
    openCard(Card::Video);
    const int clock = game->getSecondsLeft();
    runSeconds(1.5);
    keyRelease(engine::KeyCode::Back);
    EXPECT_FALSE(desktop->ads().isRewardedVideoShown());
    runSeconds(1.05);
    EXPECT_EQ(game->getSecondsLeft(), clock - 1);
}

}  // namespace
