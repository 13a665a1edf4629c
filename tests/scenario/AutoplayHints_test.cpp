// How the bot judges the hints it buys: a grenade works and costs its price, or the game's end
// overtakes it and nothing is spent; only anything else counts against the game.
#include <gtest/gtest.h>

#include "game/progress/GameManager.h"
#include "scenario/PlayFixture.h"
#include "tools/autoplay/Bot.h"

namespace {

using autoplay::HintOutcome;

TEST(AutoplayHintJudge, TellsAWorkingHintFromOneTheGamesEndOvertookAndFromAMisfire) {
    struct Case {
        bool worked;
        int coinsAfter;
        bool gameEnded;
        HintOutcome expected;
    };
    const Case cases[] = {
        {true, 700, false, HintOutcome::Worked},
        {true, 700, true, HintOutcome::Worked},       // the end came after the hint was used
        {false, 1000, true, HintOutcome::Overtaken},  // the end closed grenade mode first
        {false, 1000, false, HintOutcome::Misfired},  // nothing happened, and the game goes on
        {false, 700, true, HintOutcome::Misfired},    // paid for and not done
        {true, 1000, false, HintOutcome::Misfired},   // done for free
        {true, 400, false, HintOutcome::Misfired},    // charged twice
    };
    for (const Case& c : cases) {
        EXPECT_EQ(autoplay::judgeHint(c.worked, 1000, c.coinsAfter, c.gameEnded), c.expected)
            << "worked " << c.worked << ", coins after " << c.coinsAfter << ", ended " << c.gameEnded;
    }
}

class AutoplayGrenadeTest : public PlayFixture {
protected:
    // Every cell full in one colour and no line of one colour: no piece fits and no line can close.
    void jamTheBoard() {
        for (int k = 0; k < GameScene::kCellCount; ++k) {
            const int c = k % 7;
            putSticks(k, "[{\"a\":0,\"c\":" + std::to_string(c) + "},{\"a\":1,\"c\":" + std::to_string(c) +
                             "},{\"a\":2,\"c\":" + std::to_string(c) + "},{\"a\":3,\"c\":" + std::to_string(c) + "}]");
        }
    }
};

// The game checks for its end 0.5 s after a move. Wherever in the bot's grenade that check lands,
// the grenade either blew a cell up for its price or found the game over and cost nothing.
TEST_F(AutoplayGrenadeTest, AGrenadeOvertakenByTheGamesEndIsNoMisfire) {
    bool sawOvertaken = false;
    bool sawWorked = false;
    for (int framesBefore = 20; framesBefore <= 32; ++framesBefore) {
        SCOPED_TRACE("grenade " + std::to_string(framesBefore) + " frames after the move");
        startGame(kGameModeEndless);
        jamTheBoard();
        GameManager::getInstance()->addCoins(1000 - GameManager::getInstance()->getCoins(), false);
        autoplay::Bot bot(headless().loop());
        headless().loop().tap(worldOf(cell(4)));  // a turn that leaves the board stuck
        runFrames(framesBefore - 2);

        const HintOutcome outcome = bot.useGrenade(*scene);
        EXPECT_EQ(bot.stats().hintsMisfired, 0u);
        if (outcome == HintOutcome::Worked) {
            sawWorked = true;
            EXPECT_EQ(GameManager::getInstance()->getCoins(), 700);
        } else {
            // Overtaken half-way, or over before grenade mode could come on.
            EXPECT_NE(outcome, HintOutcome::Misfired);
            EXPECT_TRUE(scene->isGameOverShown());
            EXPECT_EQ(GameManager::getInstance()->getCoins(), 1000);
            sawOvertaken = sawOvertaken || outcome == HintOutcome::Overtaken;
        }
    }
    EXPECT_TRUE(sawWorked);
    EXPECT_TRUE(sawOvertaken);
}

}  // namespace
