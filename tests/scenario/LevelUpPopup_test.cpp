// The level-up popup: the ring draining and the old level turning into the new one, the number
// kept inside the ring, the order its elements fade in, and its ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PopupFixture.h"
#include "scenario/PlayFixture.h"
#include "engine/ProgressTimer.h"
#include "game/progress/LevelManager.h"
#include "game/screens/LevelUpPopup.h"

using engine::KeyCode;

namespace {

// Checks the popup in two settings: alone over a host scene, and opened by a real placement in a
// running game. levelUpTo() stores the new level in LevelManager, then creates and shows the
// popup, which begins with the level below it. The tests then step time forward and read the ring,
// the number and the opacities at chosen moments, or leave by a button or the back key and check
// what the platform was asked to do. Times count from show(), so an extra wait before a check
// shifts every later checkpoint.
class LevelUpPopupTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        ASSERT_NE(startHost(), nullptr);
    }

    /// The player has just reached `level`, as the play scene leaves it before opening the popup.
    LevelUpPopup* levelUpTo(int level) {
        // createPopup gets only the host, so the level to show has to be in LevelManager before
        // the popup is made.
        LevelManager::getInstance()->setLevel(level);
        LevelManager::getInstance()->setLevelXP(0);
        LevelUpPopup* popup = LevelUpPopup::createPopup(host);
        if (popup) popup->show();
        return popup;
    }

    // The content width leaves out the label's own scale: a text 157 wide at scale 0.5 is drawn
    // 78.5 wide.
    static float drawnWidth(const engine::Label* label) { return label->getContentSize().width * label->getScaleX(); }
};

TEST_F(LevelUpPopupTest, TheRingDrainsThenTheOldLevelTurnsIntoTheNew) {
    // One more point from 27 at level 1 is past that level's 27: the play scene stores level 2.
    LevelManager::getInstance()->setLevelXP(27);
    ASSERT_EQ(LevelManager::getMaxLevelXP(1), 27);
    LevelUpPopup* popup = levelUpTo(2);
    ASSERT_NE(popup, nullptr);
    engine::ProgressTimer* ring = popup->getRing();
    engine::Label* number = popup->getLevelNumber();
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(timesPlayed("levelup.mp3"), 1);

    struct Checkpoint {
        double at;
        float ringMin, ringMax;
        const char* text;
        float scaleMin, scaleMax;
    };
    // The ring stays full for about 1 s and drains over the next, so 1.5 s falls near 50 and 1.95
    // s near 5. Then the number shrinks, changes its text while small and is back at full scale by
    // 2.3 s. The ranges leave room for frame steps.
    const Checkpoint checkpoints[] = {
        {0.0, 100, 100, "1", 1, 1},
        {0.95, 100, 100, "1", 1, 1},
        {1.5, 40, 60, "1", 1, 1},
        {1.95, 0, 10, "1", 1, 1},
        {2.05, 0, 0, "1", 0, 0.99f},  // shrinking
        {2.15, 0, 0, "2", 0, 0.99f},  // growing back
        {2.3, 0, 0, "2", 1, 1},
    };
    double now = 0;
    for (const Checkpoint& c : checkpoints) {
        // The table holds times since show(), while runSeconds takes a step: going from 0.95 to
        // 1.5 runs 0.55 s.
        runSeconds(c.at - now);
        now = c.at;
        SCOPED_TRACE(testing::Message() << "at " << c.at << " s");
        EXPECT_GE(ring->getPercentage(), c.ringMin);
        EXPECT_LE(ring->getPercentage(), c.ringMax);
        EXPECT_EQ(number->getString(), c.text);
        EXPECT_GE(number->getScaleX(), c.scaleMin - 1e-4f);
        EXPECT_LE(number->getScaleX(), c.scaleMax + 1e-4f);
    }
}

TEST_F(LevelUpPopupTest, TheLevelNumberStaysInsideTheRing) {
    struct Case {
        int level;
        const char* before;
        const char* after;
    };
    // A short number keeps scale 1; a long one is fitted to 78.5 wide, before and after the turn.
    const Case cases[] = {{5, "4", "5"}, {100000, "99999", "100000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LevelUpPopup* popup = levelUpTo(c.level);
        ASSERT_NE(popup, nullptr);
        engine::Label* number = popup->getLevelNumber();
        ASSERT_EQ(number->getString(), c.before);
        const bool wide = number->getContentSize().width > LevelUpPopup::kLevelNumberMaxWidth;
        // Checks the data itself: "4" must fit at scale 1 and "99999" must not. If a font change
        // made the long number fit, the checks on fitting would pass without testing anything.
        EXPECT_EQ(wide, c.level > 9999) << "the case no longer covers what it is meant to";
        EXPECT_LE(drawnWidth(number), LevelUpPopup::kLevelNumberMaxWidth + 0.01f);
        if (!wide) { EXPECT_FLOAT_EQ(number->getScaleX(), 1.0f); }

        // Past the 2.3 s at which the turn has ended, so the scale read below is the resting one.
        runSeconds(2.5);
        EXPECT_EQ(number->getString(), c.after);
        EXPECT_LE(drawnWidth(number), LevelUpPopup::kLevelNumberMaxWidth + 0.01f);
        if (!wide) { EXPECT_FLOAT_EQ(number->getScaleX(), 1.0f); }
        // A fitted number fills the whole allowed width; one shrunk further than needed would pass
        // the upper bound above but fail here.
        if (wide) { EXPECT_NEAR(drawnWidth(number), LevelUpPopup::kLevelNumberMaxWidth, 0.01f); }
    }
}

TEST_F(LevelUpPopupTest, ShowsTheEndlessScoreAndBest) {
    LevelManager* levels = LevelManager::getInstance();
    levels->setScore(kGameModeEndless, 300);
    // The lower second score replaces the current one and leaves the best at 300, so the two texts
    // cannot be mixed up unnoticed.
    levels->setScore(kGameModeEndless, 120);
    LevelUpPopup* popup = levelUpTo(3);
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> texts;
    for (engine::Node* child : popup->getContentLayer()->getChildren()) texts.push_back(textOf(child));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Score - 120"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Best - 300"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Level Up!"), texts.end());
}

TEST_F(LevelUpPopupTest, ElementsFadeInTheOrderTheyWereAdded) {
    LevelUpPopup* popup = levelUpTo(2);
    ASSERT_NE(popup, nullptr);
    engine::Node* ring = popup->getRing();
    // The number sits inside the ring's background, so its parent is that background.
    engine::Node* ringBack = popup->getLevelNumber()->getParent();
    // Fourth and fifth in line, 0.2 s each: the ring from 0.6 s, its background from 0.8 s,
    // although the ring is drawn above its background.
    runSeconds(0.7);
    // At 0.7 s the ring is halfway through its fade from 0.6 to 0.8 s, so its opacity lies
    // strictly between the ends.
    EXPECT_GT(ring->getOpacity(), 0);
    EXPECT_LT(ring->getOpacity(), 255);
    EXPECT_EQ(ringBack->getOpacity(), 0);
    // Brings the time to 1.1 s, past the end of the background's fade at 1.0 s.
    runSeconds(0.4);
    EXPECT_EQ(ring->getOpacity(), 255);
    EXPECT_EQ(ringBack->getOpacity(), 255);
}

TEST_F(LevelUpPopupTest, EveryWayOutGoesBackToTheGameAndOnlyTheLeaderboardDoesMore) {
    struct Case {
        const char* way;  // a button name, or "back key"
        size_t leaderboards;
    };
    const Case cases[] = {{"continue", 0}, {"close", 0}, {"back key", 0}, {"leaderboard", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // The call record outlasts a case, so it is emptied for the counts below to cover this
        // case alone.
        platform().calls.clear();
        LevelUpPopup* popup = showAndSettle(levelUpTo(2));
        ASSERT_NE(popup, nullptr);
        if (std::string(c.way) == "back key")
            keyRelease(KeyCode::Back);
        else
            ASSERT_TRUE(press(c.way));
        EXPECT_FALSE(popup->getIsShown());
        EXPECT_TRUE(callsTo("showLeaderboard").empty()) << "the leaderboard waits for the popup to leave";

        runSeconds(0.3);
        EXPECT_EQ(popupOnTop(), nullptr);
        EXPECT_EQ(callsTo("showLeaderboard").size(), c.leaderboards);
        EXPECT_EQ(runningScene(), host) << "the game goes on";
        EXPECT_EQ(host->backPresses, 0);
    }
}

TEST_F(LevelUpPopupTest, TheFirstWayOutChosenStands) {
    LevelUpPopup* popup = showAndSettle(levelUpTo(2));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(press("continue"));
    // The button still takes the press while the popup slides out, so it is the popup that must
    // keep to its first answer.
    ASSERT_TRUE(press("leaderboard"));
    runSeconds(0.3);
    EXPECT_TRUE(callsTo("showLeaderboard").empty());
}

// The whole road: the placement that carries the player past level 1's size, in the real game.
class LevelUpInPlayTest : public PlayFixture {};

TEST_F(LevelUpInPlayTest, APlacementPastTheLevelSizeShowsTheOldLevelTurningIntoTheNew) {
    // 27 fills level 1 exactly, so the points from the placement are what raise the level.
    LevelManager::getInstance()->setLevelXP(27);
    startGame(kGameModeEndless);
    dropOnCell(0, 0);
    runFrames(1);
    engine::ImageView* overlay = scene->getOverlayLayer();
    ASSERT_GT(overlay->getChildrenCount(), 0u);
    auto* popup = dynamic_cast<LevelUpPopup*>(overlay->getChildren().back());
    ASSERT_NE(popup, nullptr);
    engine::Label* number = popup->getLevelNumber();
    EXPECT_EQ(number->getString(), "1");
    // With the frame above this is just over 1.9 s, before the text changes; 0.4 s more reaches
    // 2.3 s, when the new number is back at full scale.
    runSeconds(1.9);
    EXPECT_EQ(number->getString(), "1");
    runSeconds(0.4);
    EXPECT_EQ(number->getString(), "2");
    EXPECT_FLOAT_EQ(number->getScaleX(), 1.0f);

    ASSERT_TRUE(press("continue"));
    runSeconds(0.3);
    EXPECT_EQ(overlay->getChildrenCount(), 0u);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene) << "the game goes on";
}

}  // namespace
