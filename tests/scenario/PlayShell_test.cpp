// The play scene's shell: where the HUD stands, the buttons and the back action per mode, the
// notifications, the moves and time limits as the player meets them, the level badge, the
// popups over the scene and the rating prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/ImageView.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/screens/GameOverPopup.h"
#include "game/screens/HomeScene.h"
#include "game/screens/LeavePopup.h"
#include "game/screens/LevelUpPopup.h"
#include "game/screens/RateAppPopup.h"
#include "game/screens/StorePopup.h"
#include "scenario/PlayFixture.h"

using engine::KeyCode;
using engine::Vec2;

namespace {

// Plays whole games through the fixture and checks what the player sees around the board. A test
// first sets the managers' state (level, XP, coins, flags), then starts a game, acts with presses,
// taps and drops, and steps time before it reads labels, node positions or the top child of the
// overlay. The shared `scene` pointer must name the game under test, so tests that create a game
// by hand or start one from the home screen assign it themselves. The last tests check the rating
// rule, first as a plain function and then over a launch from the splash on.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    // The comparisons are strict, so boxes that only touch do not overlap: one ending at x = 10
    // and one starting at x = 10 give false.
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

// A hint button's own square is transparent (and its touch areas may overlap its neighbour's);
// what shows is its icons and price.
engine::Rect visiblePartOf(const engine::Node* node) {
    // A visible node, or one without children, is measured by its own box. The child check also
    // keeps the loop's inverted start values from being returned as a box.
    if (node->getOpacity() != 0 || node->getChildrenCount() == 0) return node->getWorldBoundingBox();
    // The start values are inside out, so the first child replaces all four. Children spanning x
    // 10 to 30 and 50 to 70 give a box from 10 with width 60.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const engine::Node* child : node->getChildren()) {
        const engine::Rect box = child->getWorldBoundingBox();
        minX = std::min(minX, box.getMinX());
        minY = std::min(minY, box.getMinY());
        maxX = std::max(maxX, box.getMaxX());
        maxY = std::max(maxY, box.getMaxY());
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

// Adds the look-ups for popups, HUD nodes and turns that the tests below share; the game itself is
// started by the base fixture.
class PlayShellTest : public PlayFixture {
protected:
    /// The popup on top of the play scene's overlay, as T.
    template <typename T>
    T* popupOnTop() const {
        engine::ImageView* overlay = scene->getOverlayLayer();
        // Null means either an empty overlay or a top child of another type, so a null result for
        // one popup type does not prove that nothing is shown.
        return overlay->getChildrenCount() ? dynamic_cast<T*>(overlay->getChildren().back()) : nullptr;
    }
    // Asked of the director each time, because `scene` still names the old game after a change of
    // screen.
    static engine::Scene* runningScene() { return engine::Director::getInstance()->getRunningScene(); }
    // Gives null when no node has the name; the tests use that to prove that an element is absent
    // in a mode.
    engine::Node* hud(const std::string& name) const { return scene->findChildByNameRecursive(name); }

    /// Taps cell k and waits until it takes taps again.
    void turnCell(int k) {
        // Frames are stepped until the cell is idle instead of for a fixed time, so calls can
        // follow each other directly and each tap counts as a turn.
        tap(worldOf(cell(k)));
        while (!cell(k)->isIdle()) stepFrame();
    }
};

TEST_F(PlayShellTest, TheHudStandsOnTheHeaderLineAndTheControlRow) {
    struct Element {
        const char* name;
        float x;
        float dy;  // from the header line, or from the control row
        bool header;
    };
    // The x values hold for every frame shape tried below. The icon and its number share an x: the
    // crown stands 13 above the header line and the best score 32 below it, and the coins are laid
    // out the same way.
    const Element elements[] = {
        {"back", 90, 0, true},       {"score", 400, 0, true},          {"crown", 700, 13, true},
        {"high_score", 700, -32, true}, {"coins", 590, 13, true},      {"coin", 590, -32, true},
        {"rainbow_hint", 160, 0, false}, {"grenade_hint", 300, 0, false},
    };
    struct Shape {
        engine::Size frame;
        // The scale expected of the hint buttons; the level badge is measured against it too.
        float s;
    };
    // From squat to tall: height over width is about 1.33, 1.78 and 2.22. Only the squattest shape
    // shrinks the controls, to 0.9.
    for (const Shape& shape : {Shape{{768, 1024}, 0.9f}, Shape{{720, 1280}, 1.0f}, Shape{{1080, 2400}, 1.0f}}) {
        for (int mode : {kGameModeEndless, kGameModeMoves}) {
            SCOPED_TRACE(testing::Message() << shape.frame.width << "x" << shape.frame.height << " mode " << mode);
            // The size comes before the start of the game, so each pass lays out a new scene for
            // its own shape.
            setFrameSize(shape.frame);
            startGame(mode);
            for (const Element& e : elements) {
                SCOPED_TRACE(e.name);
                engine::Node* node = hud(e.name);
                // An ASSERT leaves the whole test, which is needed here because the next lines use
                // the node.
                ASSERT_NE(node, nullptr);
                // Both lines are asked of the scene, since they may move with the frame; the table
                // fixes only the offsets from them.
                const float y = (e.header ? scene->getHeaderButtonY() : scene->getControlRowY()) + e.dy;
                EXPECT_NEAR(worldOf(node).x, e.x, 1e-2);
                EXPECT_NEAR(worldOf(node).y, y, 1e-2);
            }
            for (const char* hint : {"rainbow_hint", "grenade_hint"}) {
                auto* button = dynamic_cast<engine::ImageView*>(hud(hint));
                ASSERT_NE(button, nullptr);
                EXPECT_FLOAT_EQ(button->getScale(), shape.s);
                EXPECT_EQ(button->getOpacity(), 0) << "only the icons and the price show";
                // A displayed opacity of 255 under a parent of opacity 0 shows that the button
                // does not pass its transparency on to its icons and price.
                for (engine::Node* decoration : button->getChildren())
                    EXPECT_EQ(decoration->getDisplayedOpacity(), 255);
            }
            // The level badge and the mode value exclude each other: endless play shows the ring
            // and level, a moves game shows the count.
            if (mode == kGameModeEndless) {
                engine::Node* badge = hud("progress")->getParent();
                // The badge is a little smaller than the hint buttons: 0.9 × 0.92 = 0.828 on the
                // squat frame and 0.92 on the others.
                EXPECT_FLOAT_EQ(badge->getScale(), shape.s * 0.92f);
                EXPECT_NEAR(worldOf(badge).y, scene->getControlRowY() - 15, 1e-2);
                EXPECT_EQ(labelText("level_num"), "1");
                EXPECT_EQ(hud("mode_value"), nullptr);
            } else {
                EXPECT_EQ(labelText("mode_value"), "150");
                EXPECT_EQ(hud("progress"), nullptr);
            }
        }
    }
}

TEST_F(PlayShellTest, NoHudElementLeavesTheScreenOrCoversTheBoard) {
    const char* header[] = {"back", "score", "crown", "coins"};
    const char* controls[] = {"rainbow_hint", "grenade_hint", "mode_value"};
    for (engine::Size frame : {engine::Size{768, 1024}, engine::Size{720, 1280}, engine::Size{1080, 2400}}) {
        SCOPED_TRACE(testing::Message() << frame.width << "x" << frame.height);
        setFrameSize(frame);
        // A moves game is used because it has the mode value in the control row, which endless
        // play lacks.
        startGame(kGameModeMoves);
        const engine::Size visible = scene->getVisibleSize();
        std::vector<engine::Rect> boxes;
        for (const char* name : header) boxes.push_back(hud(name)->getWorldBoundingBox());
        // Measured by what shows, since the transparent squares of the two hints may overlap
        // without harm.
        for (const char* name : controls) boxes.push_back(visiblePartOf(hud(name)));
        for (const engine::Rect& box : boxes) {
            EXPECT_GE(box.getMinX(), 0);
            EXPECT_LE(box.getMaxX(), visible.width);
            EXPECT_GE(box.getMinY(), 0);
            EXPECT_LE(box.getMaxY(), visible.height);
        }
        // Starting j at i + 1 tests each pair once and no box against itself: 7 boxes give 21
        // pairs. In a failure message, 0 to 3 are the header names and 4 to 6 the controls.
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(overlap(boxes[i], boxes[j])) << i << " and " << j;
        // Inside a hint button, the icons and the price must keep clear of one another as well.
        for (const char* hint : {"rainbow_hint", "grenade_hint"}) {
            const auto& parts = hud(hint)->getChildren();
            for (size_t i = 0; i < parts.size(); ++i)
                for (size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(overlap(parts[i]->getWorldBoundingBox(), parts[j]->getWorldBoundingBox()))
                        << hint << ": " << parts[i]->getTypeName() << " and " << parts[j]->getTypeName();
        }
        // Cell 0 stands for the board's top edge. Here the full box of a control counts, with a
        // hint's transparent square, so this is stricter than the check on the visible parts.
        const float boardTop = cell(0)->getWorldBoundingBox().getMaxY();
        for (const char* name : controls) EXPECT_GT(hud(name)->getWorldBoundingBox().getMinY(), boardTop) << name;
    }
}

TEST_F(PlayShellTest, AMovesGameCountsPlacementsAndTurnsAndEndsAtZero) {
    // The game starts with 150 moves. The placement takes one and the turn another, which gives
    // 149 and then 148.
    startGame(kGameModeMoves);
    dropOnCell(0, 0);
    EXPECT_EQ(labelText("mode_value"), "149");
    runSeconds(0.2);
    turnCell(0);
    EXPECT_EQ(labelText("mode_value"), "148");

    while (scene->getMovesLeft() > 1) turnCell(0);
    // The same wait that is long enough for the popup after the last move, so its absence here
    // means something.
    runSeconds(0.6);
    EXPECT_EQ(popupOnTop<GameOverPopup>(), nullptr) << "one move is left";
    turnCell(0);
    EXPECT_EQ(labelText("mode_value"), "0");
    runSeconds(0.6);
    auto* over = popupOnTop<GameOverPopup>();
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->getReason(), "No Moves!");
    EXPECT_EQ(over->getMode(), kGameModeMoves);
}

TEST_F(PlayShellTest, ATimedGameRunsOutAfterOneHundredFiftySecondsEvenUnderAPopup) {
    setFrameSize({720, 1280});
    // Built by hand so that no time has passed on the clock before the first runSeconds, and the
    // sums below start from zero.
    GameScene* timed = GameScene::createScene(kGameModeTimed);
    runScene(timed);
    scene = timed;
    // The first second is not over at 0.9 s, so the label still shows 150; at 1.1 s one tick has
    // passed.
    runSeconds(0.9);
    EXPECT_EQ(labelText("mode_value"), "150");
    runSeconds(0.2);
    EXPECT_EQ(labelText("mode_value"), "149");

    ASSERT_TRUE(press("back"));
    ASSERT_NE(popupOnTop<LeavePopup>(), nullptr);
    runSeconds(148.2);  // 149.3 s in
    EXPECT_EQ(labelText("mode_value"), "1");
    EXPECT_FALSE(scene->isGameOverShown());

    // Now 150.3 s in: the 150th tick has brought the count to 0, although the leave popup was open
    // for nearly all of it.
    runSeconds(1.0);
    EXPECT_EQ(labelText("mode_value"), "0");
    auto* over = popupOnTop<GameOverPopup>();
    ASSERT_NE(over, nullptr) << "the leave popup gives way to the end of the game";
    EXPECT_EQ(over->getReason(), "Time Out!");
    // The countdown must be unscheduled at the end, or it would go on ticking below zero.
    EXPECT_FALSE(scene->isScheduled(GameScene::kUpdateTimeKey));
}

TEST_F(PlayShellTest, TheLevelRingFillsOnEntryAndFollowsEachPlacement) {
    // Set before the scene is created, so the entry animation already fills towards this value.
    LevelManager::getInstance()->setLevelXP(10);
    setFrameSize({720, 1280});
    GameScene* endless = GameScene::createScene(kGameModeEndless);
    runScene(endless);
    scene = endless;
    auto* ring = dynamic_cast<engine::ProgressTimer*>(hud("progress"));
    ASSERT_NE(ring, nullptr);
    // Early enough to catch the ring on its way; at 1.15 s in all, it must stand at its target.
    runSeconds(0.25);
    EXPECT_GT(ring->getPercentage(), 0);
    EXPECT_LT(ring->getPercentage(), 37);
    runSeconds(0.9);
    // The share is a whole number: 1000 / 27 is 37.04 and is cut to 37.
    EXPECT_FLOAT_EQ(ring->getPercentage(), 37);  // 10 × 100 / 27

    // One placement adds one XP, from 10 to 11. The ring is still moving after 0.05 s and has
    // arrived after 0.15 s, at 40 and not 40.7.
    dropOnCell(0, 0);
    runSeconds(0.05);
    EXPECT_GT(ring->getPercentage(), 37);
    EXPECT_LT(ring->getPercentage(), 40);
    runSeconds(0.1);
    EXPECT_FLOAT_EQ(ring->getPercentage(), 40);  // 11 × 100 / 27
}

TEST_F(PlayShellTest, TheLevelNumberIsFittedToTheBadgeFromTheStart) {
    struct Case {
        int level;
        bool shrunk;
    };
    for (const Case& c : {Case{1, false}, Case{999, false}, Case{1234567, true}}) {
        SCOPED_TRACE(c.level);
        // Set before the game starts, so the number must fit when it is first drawn and not only
        // after a level-up.
        LevelManager::getInstance()->setLevel(c.level);
        startGame(kGameModeEndless);
        engine::Node* number = hud("level_num");
        ASSERT_NE(number, nullptr);
        // The content size does not include the node's scale, so the drawn width is the product of
        // both.
        const float drawn = number->getContentSize().width * number->getScaleX();
        // A number too wide for the badge is shrunk to exactly 78.5; a shorter one keeps its
        // natural size and is not stretched to fill the space.
        if (c.shrunk)
            EXPECT_NEAR(drawn, 78.5, 1e-3);
        else
            EXPECT_FLOAT_EQ(number->getScaleX(), 1.0f);
        EXPECT_LE(drawn, 78.5 + 1e-3);
    }
}

TEST_F(PlayShellTest, CrossingTheLevelsSizeOpensTheLevelUpPopup) {
    // The first level's size is 27, so the bar is full but not yet crossed; the next placement
    // makes it 28.
    LevelManager::getInstance()->setLevelXP(27);
    startGame(kGameModeEndless);
    dropOnCell(0, 0);
    runFrames(1);
    ASSERT_NE(popupOnTop<LevelUpPopup>(), nullptr);
    EXPECT_TRUE(popupOnTop<LevelUpPopup>()->getIsShown());
    EXPECT_EQ(LevelManager::getInstance()->getLevel(), 2);
    // The badge already shows the new level while the popup is still open.
    EXPECT_EQ(labelText("level_num"), "2");
}

TEST_F(PlayShellTest, ALevelAtTheIntLimitStaysThereInsteadOfWrapping) {
    const int top = std::numeric_limits<int>::max();
    LevelManager::getInstance()->setLevel(top);
    // With the XP at the level's size, the next placement would raise the level, and one more than
    // the largest int overflows.
    LevelManager::getInstance()->setLevelXP(LevelManager::getMaxLevelXP(top));
    startGame(kGameModeEndless);
    dropOnCell(0, 0);
    EXPECT_EQ(LevelManager::getInstance()->getLevel(), top);
    EXPECT_EQ(labelText("level_num"), std::to_string(top));
}

TEST_F(PlayShellTest, BackGoesHomeFromEndlessAndAsksFirstInTheOtherModes) {
    struct Case {
        int mode;
        bool key;  // the back key, or the header's back button
        bool home;
    };
    const Case cases[] = {{kGameModeEndless, false, true}, {kGameModeEndless, true, true},
                          {kGameModeMoves, false, false},  {kGameModeMoves, true, false},
                          {kGameModeTimed, false, false},  {kGameModeTimed, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.key ? " key" : " button"));
        startGame(c.mode);
        // Gives the board something recognisable, which the endless case looks for in the saved
        // progress.
        putSticks(4, R"([{"a":1,"c":2}])");
        // Cleared so that the counts below cover only this way out; the key and the button must
        // each click once.
        engine::AudioEngine::clearPlayedFiles();
        if (c.key)
            keyRelease(KeyCode::Back);
        else
            ASSERT_TRUE(press("back"));
        EXPECT_EQ(timesPlayed("soundFiles/click.mp3"), 1);
        // The new scene takes over on a later frame, so the running scene is read only after
        // stepping.
        runFrames(2);
        if (c.home) {
            EXPECT_NE(dynamic_cast<HomeScene*>(runningScene()), nullptr);
            EXPECT_NE(LevelManager::getInstance()->getProgress().find("\"c\":2"), std::string::npos)
                << "the endless board is saved on the way out";
            // No popup sound means that endless play left without asking.
            EXPECT_EQ(timesPlayed("soundFiles/popup.mp3"), 0);
        } else {
            EXPECT_EQ(runningScene(), scene);
            ASSERT_NE(popupOnTop<LeavePopup>(), nullptr);
            EXPECT_TRUE(popupOnTop<LeavePopup>()->getIsShown());
        }
    }
}

TEST_F(PlayShellTest, ASecondPressOnTheDimmedSceneReachesNothing) {
    startGame(kGameModeMoves);
    // A known stick on the cell makes a turn detectable: its colour would no longer be read at
    // place 0.
    putSticks(0, R"([{"a":0,"c":2}])");
    ASSERT_TRUE(press("back"));
    // Lets the popup finish its entrance, so the attempts below meet a settled one.
    runSeconds(0.7);
    LeavePopup* popup = popupOnTop<LeavePopup>();
    ASSERT_NE(popup, nullptr);
    engine::AudioEngine::clearPlayedFiles();

    // The press itself succeeds because the button is found, but the touch must stop at the
    // popup's backdrop.
    ASSERT_TRUE(press("back"));  // now under the backdrop
    popup->show();
    tap(worldOf(cell(0)));
    const Vec2 home = worldOf(piece(1));
    drag(home, home + Vec2(0, 400));
    runSeconds(0.5);

    // The same popup object is still on top: neither the press nor the direct show() has put
    // another over it.
    EXPECT_EQ(popupOnTop<LeavePopup>(), popup);
    EXPECT_EQ(timesPlayed("soundFiles/popup.mp3"), 0) << "a shown popup is not shown again";
    EXPECT_EQ(timesPlayed("soundFiles/click.mp3"), 0);
    EXPECT_EQ(cell(0)->getStickColor(0), 2) << "the cell did not turn";
    // Neither the tap nor the drag has cost a move.
    EXPECT_EQ(scene->getMovesLeft(), 150);
    EXPECT_EQ(worldOf(piece(1)), home);
}

TEST_F(PlayShellTest, TheCrownShowsTheLeaderboardAndTheCoinsOpenTheStore) {
    startGame(kGameModeMoves);
    ASSERT_TRUE(press("crown"));
    EXPECT_EQ(callsTo("showLeaderboard").size(), 1u);
    // The leaderboard belongs to the platform, so the overlay stays empty; this has to be checked
    // before the store opens.
    EXPECT_EQ(scene->getOverlayLayer()->getChildrenCount(), 0u);
    ASSERT_TRUE(press("coins"));
    ASSERT_NE(popupOnTop<StorePopup>(), nullptr);
}

TEST_F(PlayShellTest, TheHeaderFollowsTheCoinsAndTheBestScore) {
    // Adding the difference sets the balance to exactly 450, whatever it was before.
    GameManager::getInstance()->addCoins(450 - GameManager::getInstance()->getCoins(), false);
    startGame(kGameModeMoves);
    EXPECT_EQ(labelText("coin"), "450");
    ASSERT_TRUE(press("coins"));
    runSeconds(0.7);
    // The finished video pays 300 coins, and the header must follow from 450 to 750 without a new
    // scene.
    handleWatchVideoCompleted();
    EXPECT_EQ(labelText("coin"), "750") << "at once, with the store still open";

    EXPECT_EQ(labelText("high_score"), "0");
    // A score above the stored best raises the best, and the header shows it during the same game.
    LevelManager::getInstance()->setScore(kGameModeMoves, 40);
    EXPECT_EQ(labelText("high_score"), "40");
    LevelManager::getInstance()->setScore(kGameModeTimed, 90);
    EXPECT_EQ(labelText("high_score"), "40") << "another mode's best";
}

TEST_F(PlayShellTest, AGameLeftThroughTheLeavePopupLeavesNoScoreToTheNext) {
    // The mode's name is also the name of its button on the home screen, which is pressed further
    // down.
    for (const char* mode : {"moves", "timed"}) {
        SCOPED_TRACE(mode);
        const int gameMode = std::string(mode) == "moves" ? kGameModeMoves : kGameModeTimed;
        startGame(gameMode);
        // Stands in for points earned in the game that is about to be abandoned.
        LevelManager::getInstance()->setScore(static_cast<GameMode>(gameMode), 40);
        ASSERT_TRUE(press("back"));
        runSeconds(0.7);
        ASSERT_TRUE(press("yes"));
        // Long enough for the popup to leave and the home screen to take over.
        runSeconds(0.8);
        ASSERT_NE(dynamic_cast<HomeScene*>(runningScene()), nullptr);

        ASSERT_TRUE(press(mode));
        runFrames(2);
        // This game was started from the home screen, so the shared pointer is moved to it before
        // the look-ups below.
        scene = dynamic_cast<GameScene*>(runningScene());
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(score(), 0);
        EXPECT_EQ(labelText("score"), "0");
        EXPECT_EQ(labelText("high_score"), "40") << "the best stays";
    }
}

TEST_F(PlayShellTest, AnAskForARatingIsAnsweredOnTheNextEntryAndOnlyOnce) {
    startGame(kGameModeMoves);
    EXPECT_EQ(popupOnTop<RateAppPopup>(), nullptr) << "a first launch is not asked";

    GameManager::getInstance()->setShowRateApp(true);
    startGame(kGameModeEndless);
    RateAppPopup* rate = popupOnTop<RateAppPopup>();
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->getTriggeredBy(), "game_scene");
    // Showing the popup uses up the request, which is why the next start finds none.
    EXPECT_FALSE(GameManager::getInstance()->getShowRateApp());

    startGame(kGameModeEndless);
    EXPECT_EQ(popupOnTop<RateAppPopup>(), nullptr);
}

TEST(RatingRuleTest, EveryThirdLaunchFromTheThirdOnUntilTheRateButtonIsUsed) {
    for (int launch = 1; launch <= 7; ++launch) {
        // Launches 3 and 6 are the multiples of three in this range; the ones on either side must
        // stay quiet.
        const bool expected = launch == 3 || launch == 6;
        EXPECT_EQ(GameScene::shouldAskForRating(launch, false), expected) << launch;
        EXPECT_FALSE(GameScene::shouldAskForRating(launch, true)) << launch;
    }
    // Zero and -3 are multiples of three as well, so a bare remainder test would ask here.
    EXPECT_FALSE(GameScene::shouldAskForRating(0, false)) << "nothing counted yet";
    EXPECT_FALSE(GameScene::shouldAskForRating(-3, false)) << "a damaged count";
}

// The whole launch: the splash counts it, the first game of the launch decides.
struct LaunchCase {
    // The stored count before this launch. The splash adds one, so 2 makes this the third launch.
    int launchesBefore;
    bool rateButtonUsed;
    bool asked;
};

// Starts from the splash instead of from a game, because the counting of the launch is part of
// what is tested.
class RatingLaunchTest : public screenstest::ScreensFixture, public testing::WithParamInterface<LaunchCase> {};

TEST_P(RatingLaunchTest, TheFirstGameOfALaunchAsksWhenTheRuleSaysSo) {
    const LaunchCase c = GetParam();
    // The stored values must be in place before launch(). With the tutorial done, the launch is
    // expected to end on the home screen.
    store("tutorial_completed", true);
    store("session_count", c.launchesBefore);
    store("rate_app_btn_clicked", c.rateButtonUsed);
    ASSERT_TRUE(launch());
    runSeconds(0.3);
    ASSERT_NE(running<HomeScene>(), nullptr);

    // Looks up the running game on each call, since it is used for two different games; it gives
    // null when no game is running.
    auto rateOnTop = [] {
        auto* play = running<GameScene>();
        engine::ImageView* overlay = play ? play->getOverlayLayer() : nullptr;
        return overlay && overlay->getChildrenCount() ? dynamic_cast<RateAppPopup*>(overlay->getChildren().back())
                                                      : nullptr;
    };
    ASSERT_TRUE(press("moves"));
    runFrames(2);
    ASSERT_NE(running<GameScene>(), nullptr);
    EXPECT_EQ(rateOnTop() != nullptr, c.asked);

    // The rest concerns only launches that asked: the popup is closed, the game left and another
    // mode started.
    if (!c.asked) return;
    runSeconds(0.7);
    ASSERT_TRUE(press("close"));
    runSeconds(0.7);
    ASSERT_TRUE(press("back"));
    runSeconds(0.7);
    ASSERT_TRUE(press("yes"));
    runSeconds(0.8);
    ASSERT_TRUE(press("timed"));
    runFrames(2);
    ASSERT_NE(running<GameScene>(), nullptr);
    EXPECT_EQ(rateOnTop(), nullptr) << "once a launch";
}

// With the launch counted in, these are launches 1, 3, 4, 6 and 6; the last stays quiet because
// the rate button was used.
INSTANTIATE_TEST_SUITE_P(Launches, RatingLaunchTest,
                         testing::Values(LaunchCase{0, false, false}, LaunchCase{2, false, true},
                                         LaunchCase{3, false, false}, LaunchCase{5, false, true},
                                         LaunchCase{5, true, false}));

}  // namespace
