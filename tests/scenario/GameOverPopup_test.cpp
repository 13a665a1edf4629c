// The game-over popup over a finished game: its layout on each screen class, what it says, how it
// fades in, and its ways out (home three ways, the leaderboard staying on the play scene).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/ImageView.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/board/SticksCell.h"
#include "game/play/GameScene.h"
#include "game/progress/GameManager.h"
#include "game/progress/LevelManager.h"
#include "game/screens/GameOverPopup.h"
#include "game/screens/HomeScene.h"
#include "game/ui/CButton.h"

using engine::KeyCode;
using engine::Node;

namespace {

// Opens the game-over popup over a running play scene and checks its layout, texts, fade-in and
// exits. A test starts a game, creates and shows the popup, runs the clock, then presses a button
// by name or sends the back key. The popup hangs on the scene's overlay layer, which dims the
// board and keeps touches from it until the exit begins. The seven elements are children of the
// content layer and are addressed by index: close, headline, mode icon, score, best, leaderboard,
// continue. The helpers share the game pointer, so a game has to be started before the overlay is
// asked for anything.
class GameOverPopupTest : public screenstest::ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        ASSERT_TRUE(loadAtlas());
    }

    // The frame size is set before the scene is created, because the layout depends on the screen
    // class. The sound list is cleared last, so later counts leave out the sounds of starting.
    // Returns null if the scene could not be created.
    GameScene* startGame(GameMode mode, engine::Size frame = {720, 1280}) {
        setFrameSize(frame);
        game = GameScene::createScene(mode);
        if (game) runScene(game);
        engine::AudioEngine::clearPlayedFiles();
        return game;
    }

    // Uses the game already started and starts one, at the default frame size, only if there is
    // none. The mode is not compared with that of a started game, so a caller has to pass the same
    // one to both. Returns null when either creation fails.
    GameOverPopup* openPopup(GameMode mode, int score, const std::string& reason = "No Moves!") {
        if (!game && !startGame(mode)) return nullptr;
        GameOverPopup* popup = GameOverPopup::createPopup(game, mode, score, reason);
        if (popup) popup->show();
        return popup;
    }

    size_t popupsShown() const { return game->getOverlayLayer()->getChildrenCount(); }

    // Gives the live child list, not a copy, so the reference must not be used once the popup is
    // destroyed.
    static const std::vector<Node*>& elements(GameOverPopup* popup) { return popup->getContentLayer()->getChildren(); }

    // For a node of another type it returns a text that no expectation here matches, so the check
    // fails readably instead of on a null pointer.
    static std::string textOf(Node* node) {
        auto* label = dynamic_cast<engine::Label*>(node);
        return label ? label->getString() : "(not a label)";
    }

    GameScene* game = nullptr;
};

TEST_F(GameOverPopupTest, LayoutDropsOnTheTallerScreenClasses) {
    struct Case {
        engine::Size frame;
        int screenType;
        float k;
        float popupScale;
    };
    const Case cases[] = {
        {{1080, 2400}, 5, 120, 1.0f}, {{1080, 2160}, 4, 70, 1.0f}, {{720, 1280}, 3, 0, 0.9f}, {{768, 1024}, 1, 0, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        game = nullptr;
        ASSERT_NE(startGame(kGameModeMoves, c.frame), nullptr);
        ASSERT_EQ(game->getScreenHeightType(), c.screenType);
        // Created but not shown, so the positions are those of the layout alone.
        GameOverPopup* popup = GameOverPopup::createPopup(game, kGameModeMoves, 0, "No Moves!");
        ASSERT_NE(popup, nullptr);
        const float w = game->getVisibleSize().width;
        const float h = game->getVisibleSize().height;
        // Five elements are placed from j. With k = 120 the icon sits at 0.75 of the height less
        // 120 and the continue button 600 below that; the back button ignores k.
        const float j = h * 0.75f - c.k;

        EXPECT_EQ(popup->getOpacity(), 0) << "the panel itself is invisible";
        EXPECT_EQ(popup->getPosition(), engine::Vec2(w * 0.5f, h * 0.5f));
        EXPECT_FLOAT_EQ(popup->getScale(), c.popupScale);
        EXPECT_EQ(popup->getContentSize(), engine::Size(w, h));
        // This hidden close button is a direct child of the popup. The one in use is the first
        // child of the content layer, under the same name.
        Node* baseClose = popup->getChildByName("close");
        ASSERT_NE(baseClose, nullptr);
        EXPECT_FALSE(baseClose->isVisible());
        EXPECT_EQ(popup->getContentLayer()->getPosition(), engine::Vec2(w * 0.5f, h * 0.5f));
        EXPECT_EQ(popup->getContentLayer()->getContentSize(), engine::Size(w, h));

        struct Element {
            const char* what;
            engine::Vec2 position;
        };
        const float headerButtonY = GameManager::getInstance()->getLayoutConfig().headerButtonY;
        // Listed in child order, since the loop pairs entry i with child i.
        const Element expected[] = {
            {"back button", {90, headerButtonY}}, {"headline", {w * 0.5f, h * 0.88f - c.k}},
            {"mode icon", {w * 0.5f, j}},          {"score", {w * 0.5f, j - 120}},
            {"best", {w * 0.5f, j - 200}},         {"leaderboard", {w * 0.5f, j - 450}},
            {"continue", {w * 0.5f, j - 600}},
        };
        const std::vector<Node*>& nodes = elements(popup);
        ASSERT_EQ(nodes.size(), 7u);
        for (size_t i = 0; i < nodes.size(); ++i) {
            SCOPED_TRACE(expected[i].what);
            EXPECT_NEAR(nodes[i]->getPositionX(), expected[i].position.x, 0.01f);
            EXPECT_NEAR(nodes[i]->getPositionY(), expected[i].position.y, 0.01f);
            // Drawn at the popup scale about the centre, everything still lands on the screen.
            const engine::Rect box = nodes[i]->getWorldBoundingBox();
            EXPECT_GE(box.getMinX(), 0);
            EXPECT_LE(box.getMaxX(), w);
            EXPECT_GE(box.getMinY(), 0);
            EXPECT_LE(box.getMaxY(), h);
        }
        EXPECT_EQ(nodes[0]->getName(), "close");
        EXPECT_EQ(nodes[5]->getName(), "leaderboard");
        EXPECT_NEAR(nodes[5]->getScale(), 0.84f, 1e-5);
        EXPECT_EQ(nodes[6]->getName(), "continue");
        EXPECT_EQ(nodes[6]->getContentSize(), engine::Size(400, 105));
        EXPECT_NEAR(nodes[2]->getScale(), 1.2f, 1e-5);
    }
}

TEST_F(GameOverPopupTest, ItTellsTheReasonTheModeTheScoreAndTheBest) {
    struct Case {
        GameMode mode;
        const char* icon;
        const char* bestKey;
        int best;
        int score;
        const char* reason;
    };
    const Case cases[] = {
        {kGameModeEndless, "infinity.png", "endless_high_score", 950, 0, "No Moves!"},
        {kGameModeMoves, "hash.png", "moves_high_score", 40, 37, "No Moves!"},
        {kGameModeTimed, "clock.png", "timed_high_score", 1234, 1234, "Time Out!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        // Stored before the scene and the popup are created, so the best score is there to be
        // read. No score passed in is above it, so the stored number has to appear: a moves game
        // with 37 points shows a best of 40.
        store(c.bestKey, c.best);
        game = nullptr;
        ASSERT_NE(startGame(c.mode), nullptr);
        GameOverPopup* popup = openPopup(c.mode, c.score, c.reason);
        ASSERT_NE(popup, nullptr);
        const std::vector<Node*>& nodes = elements(popup);
        ASSERT_EQ(nodes.size(), 7u);

        EXPECT_EQ(textOf(nodes[1]), c.reason);
        auto* icon = dynamic_cast<engine::Sprite*>(nodes[2]);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getSpriteFrame(), engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(c.icon));
        EXPECT_EQ(icon->getColor(), engine::Color3B(224, 123, 0));
        EXPECT_EQ(textOf(nodes[3]), "Score - " + std::to_string(c.score));
        EXPECT_EQ(textOf(nodes[4]), "Best - " + std::to_string(c.best));

        // Labels are compared by text colour, while the icon and the buttons are compared by the
        // node's own colour.
        auto textColor = [](Node* n) { return dynamic_cast<engine::Label*>(n)->getTextColor(); };
        EXPECT_EQ(textColor(nodes[1]), engine::Color4B(220, 101, 57, 255));
        EXPECT_EQ(textColor(nodes[3]), engine::Color4B(239, 218, 185, 255));
        EXPECT_EQ(textColor(nodes[4]), engine::Color4B(239, 218, 185, 255));
        EXPECT_EQ(nodes[0]->getColor(), engine::Color3B(203, 192, 168));
        EXPECT_EQ(nodes[6]->getColor(), engine::Color3B(220, 101, 57));
        ASSERT_EQ(nodes[6]->getChildrenCount(), 1u);
        EXPECT_EQ(textOf(nodes[6]->getChildren()[0]), "Continue");
    }
}

TEST_F(GameOverPopupTest, ElementsFadeInOneAfterAnotherOverTheDimmedScene) {
    GameOverPopup* popup = openPopup(kGameModeMoves, 10);
    ASSERT_NE(popup, nullptr);
    popup->show();  // a second show changes nothing
    // Two calls to show give one play, and it is the game-over sound in place of popup.mp3.
    EXPECT_EQ(timesPlayed("gameover.mp3"), 1);
    EXPECT_EQ(timesPlayed("popup.mp3"), 0);
    const std::vector<Node*>& nodes = elements(popup);
    ASSERT_EQ(nodes.size(), 7u);
    engine::Layer* layer = popup->getContentLayer();
    engine::ImageView* overlay = game->getOverlayLayer();
    EXPECT_TRUE(overlay->isTouchEnabled());

    // 0.3 s: the first element is in, the second half way, the rest still out.
    runSeconds(0.3);
    EXPECT_EQ(nodes[0]->getOpacity(), 255);
    // The numbers fit fades of 0.2 s that follow one another: the second runs from 0.2 to 0.4 s
    // and is near 127 now, and the seventh ends at 1.4 s. The wide bounds leave room for frame
    // steps.
    EXPECT_GT(nodes[1]->getOpacity(), 100);
    EXPECT_LT(nodes[1]->getOpacity(), 155);
    for (size_t i = 2; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->getOpacity(), 0) << i;
    EXPECT_GT(layer->getOpacity(), 0);
    EXPECT_LT(layer->getOpacity(), 60) << "the layer waits 0.2 s, then fades in over 1 s";
    EXPECT_TRUE(nodes[6]->isCascadeOpacityEnabled()) << "the caption must fade with its button";

    runSeconds(0.35);
    // At 0.65 s the overlay stands at 230 of 255, so the play scene still shows through faintly.
    EXPECT_EQ(overlay->getOpacity(), 230);

    runSeconds(0.8);  // 1.45 s: everything is in
    for (Node* node : nodes) EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(layer->getOpacity(), 255);
    // The displayed opacity takes in the parent's, so this tells that the caption has come in with
    // its button.
    EXPECT_EQ(nodes[6]->getChildren()[0]->getDisplayedOpacity(), 255);
    EXPECT_EQ(popup->getPosition(), engine::Vec2(400, game->getVisibleSize().height * 0.5f)) << "it shows in place";
}

TEST_F(GameOverPopupTest, EveryWayButTheLeaderboardLeadsHomeWithoutSoundOrMovement) {
    struct Case {
        const char* way;
        bool key;  // the device's back key rather than a button
    };
    const Case cases[] = {{"continue", false}, {"close", false}, {"back key", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        game = nullptr;
        ASSERT_NE(startGame(kGameModeTimed), nullptr);
        GameOverPopup* popup = openPopup(kGameModeTimed, 5, "Time Out!");
        ASSERT_NE(popup, nullptr);
        // Waits out the fade-in, so the exit starts from a popup at rest.
        runSeconds(1.5);
        engine::AudioEngine::clearPlayedFiles();
        const engine::Vec2 where = popup->getPosition();

        if (c.key) {
            keyRelease(KeyCode::Back);
        } else {
            ASSERT_TRUE(press(c.way));
        }
        // The popup counts as closed and the overlay lets touches through as soon as the exit
        // begins, while the elements stay on screen until it ends.
        EXPECT_FALSE(popup->getIsShown());
        EXPECT_FALSE(game->getOverlayLayer()->isTouchEnabled());
        EXPECT_EQ(popup->getPosition(), where);
        EXPECT_EQ(elements(popup)[6]->getOpacity(), 255) << "elements stay until removed";
        EXPECT_EQ(running<GameScene>(), game) << "home comes only after the exit";

        runSeconds(0.25);
        EXPECT_NE(running<HomeScene>(), nullptr);
        // Other files may have been played; the check fails only if one of the two popup sounds is
        // among them.
        EXPECT_TRUE(engine::AudioEngine::getPlayedFiles().empty() ||
                    timesPlayed("popup.mp3") + timesPlayed("gameover.mp3") == 0)
            << "the exit plays no sound";
        EXPECT_TRUE(callsTo("showLeaderboard").empty());
    }
}

TEST_F(GameOverPopupTest, TheLeaderboardOpensAfterTheExitAndThePlaySceneStays) {
    GameOverPopup* popup = openPopup(kGameModeEndless, 80);
    ASSERT_NE(popup, nullptr);
    runSeconds(1.5);
    ASSERT_TRUE(press("leaderboard"));
    runSeconds(0.1);
    EXPECT_TRUE(callsTo("showLeaderboard").empty()) << "asked before the exit ended";
    EXPECT_EQ(popupsShown(), 1u);

    runSeconds(0.15);
    EXPECT_EQ(callsTo("showLeaderboard").size(), 1u);
    EXPECT_EQ(popupsShown(), 0u);
    // Leaves time for a change of scene to show up, had one been started, and for the dimming to
    // go.
    runSeconds(0.5);
    EXPECT_EQ(running<GameScene>(), game);
    EXPECT_FALSE(game->getOverlayLayer()->isTouchEnabled()) << "the play scene takes touches again";
    EXPECT_EQ(game->getOverlayLayer()->getOpacity(), 0);
}

TEST_F(GameOverPopupTest, ContinueWorksWhileItIsStillFadingIn) {
    // At 0.3 s the button has not begun to appear; at 1.3 s it is part way.
    for (double after : {0.3, 1.3}) {
        SCOPED_TRACE(testing::Message() << after << " s after show");
        game = nullptr;
        ASSERT_NE(startGame(kGameModeMoves), nullptr);
        GameOverPopup* popup = openPopup(kGameModeMoves, 12);
        ASSERT_NE(popup, nullptr);
        runSeconds(after);
        // Guards the premise: once the button is fully in, the case would no longer test a press
        // during the fade.
        ASSERT_LT(elements(popup)[6]->getDisplayedOpacity(), 255) << "the button has finished fading";
        ASSERT_TRUE(press("continue"));
        runSeconds(0.25);
        EXPECT_NE(running<HomeScene>(), nullptr);
    }
}

TEST_F(GameOverPopupTest, ATapWhileItLeavesDoesNotChangeWhereItGoes) {
    GameOverPopup* popup = openPopup(kGameModeMoves, 12);
    ASSERT_NE(popup, nullptr);
    // The exit takes the popup off the overlay; this extra reference keeps it alive until its
    // clicked button is read below.
    engine::RefPtr<GameOverPopup> keep(popup);  // asked after it has left the screen
    runSeconds(1.5);
    ASSERT_TRUE(press("leaderboard"));
    // The button still accepts this second press, but the first choice has to stand.
    ASSERT_TRUE(press("continue"));  // still on screen for 0.2 s
    runSeconds(0.5);
    EXPECT_EQ(popup->getClickedButtonName(), "leaderboard");
    EXPECT_EQ(callsTo("showLeaderboard").size(), 1u);
    EXPECT_EQ(running<GameScene>(), game);
}

TEST_F(GameOverPopupTest, TouchesBehindThePopupReachNothing) {
    GameOverPopup* popup = openPopup(kGameModeMoves, 12);
    ASSERT_NE(popup, nullptr);
    runSeconds(1.5);
    // A tap on a board cell would turn it and count a move.
    Node* cell = game->getCell(0);
    ASSERT_NE(cell, nullptr);
    // A board that took the tap would show it in the move count or in the cell's rotation.
    const int movesBefore = game->getMovesLeft();
    const float rotationBefore = cell->getRotation();
    const engine::Rect box = cell->getWorldBoundingBox();
    tap({box.getMidX(), box.getMidY()});
    runSeconds(1);
    EXPECT_EQ(game->getMovesLeft(), movesBefore);
    EXPECT_EQ(cell->getRotation(), rotationBefore);
    EXPECT_TRUE(popup->getIsShown());
}

TEST_F(GameOverPopupTest, ThePlaySceneOpensItWhenTheTimeRunsOut) {
    ASSERT_NE(startGame(kGameModeTimed), nullptr);
    // The game lasts 150 s, so a second more is enough to end it. The test does not call
    // openPopup, because the scene itself has to open the popup with the right mode and reason.
    runSeconds(151);
    ASSERT_EQ(popupsShown(), 1u);
    auto* popup = dynamic_cast<GameOverPopup*>(game->getOverlayLayer()->getChildren()[0]);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->getIsShown());
    EXPECT_EQ(popup->getMode(), kGameModeTimed);
    EXPECT_EQ(popup->getReason(), "Time Out!");
    EXPECT_EQ(timesPlayed("gameover.mp3"), 1);
}

}  // namespace
