// The two hints: their price, the magic stick that replaces an offered piece, grenade mode with
// its ways in and out, blowing up a cell, and what grenade mode keeps out of reach.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/ImageView.h"
#include "engine/Particles.h"
#include "game/progress/GameManager.h"
#include "game/screens/GameOverPopup.h"
#include "game/screens/LeavePopup.h"
#include "game/screens/StorePopup.h"
#include "scenario/PlayFixture.h"

using engine::KeyCode;
using engine::Vec2;

namespace {

// Plays both hints in a running game and checks what they cost, what they change and what they
// leave alone. Tests set the coins and the cells, press a hint button, then look at the pieces,
// the cells and the overlay layer. That layer is shared: grenade mode moves the filled cells onto
// it, and popups are children of it too, so its children, opacity and touch state tell what holds
// the screen. The ways out of grenade mode are held to one common check, expectGrenadeModeOff.
class HintsTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        startGame(kGameModeMoves);
    }

    // Reaches the balance by adding the difference, which may be negative: from 1000, asking for
    // 299 adds -701.
    static void setCoins(int coins) {
        GameManager* game = GameManager::getInstance();
        game->addCoins(coins - game->getCoins(), false);
    }
    static int coins() { return GameManager::getInstance()->getCoins(); }

    // Asking creates the layer if it is not there yet, so a test that must not bring it into being
    // has to search the scene's children instead.
    engine::ImageView* overlay() const { return scene->getOverlayLayer(); }
    // The last child is the topmost. The result is null both for an empty overlay and for a top
    // child of another type, so a null alone does not prove that the overlay is empty.
    template <typename T>
    T* popupOnTop() const {
        return overlay()->getChildrenCount() ? dynamic_cast<T*>(overlay()->getChildren().back()) : nullptr;
    }

    /// Every cell's colours, board order: what a round trip through grenade mode must keep.
    std::vector<std::vector<int>> boardColours() const {
        std::vector<std::vector<int>> colours;
        for (int k = 0; k < GameScene::kCellCount; ++k) colours.push_back(cell(k)->getStickColors());
        return colours;
    }

    // The cells must be back on the scene's layer and disarmed in every case. The overlay must be
    // empty, clear and deaf to touches only when no popup has taken it over.
    void expectGrenadeModeOff() const {
        EXPECT_FALSE(scene->isGrenadeModeOn());
        for (int k = 0; k < GameScene::kCellCount; ++k) {
            EXPECT_EQ(cell(k)->getParent(), scene->getLayer()) << "cell " << k;
            EXPECT_FALSE(cell(k)->isGrenadeArmed()) << "cell " << k;
        }
        if (popupOnTop<CPopup>()) return;  // the backdrop belongs to the popup now
        EXPECT_EQ(overlay()->getChildrenCount(), 0u);
        EXPECT_EQ(overlay()->getOpacity(), 0);
        EXPECT_FALSE(overlay()->isTouchEnabled());
    }

    // The particle colour runs from 0 to 1 and the palette from 0 to 255, so the first is scaled
    // up. Less than half a step of difference per channel means the same byte value.
    static bool near(const engine::Color4F& a, engine::Color3B b) {
        return std::abs(a.r * 255 - b.r) < 0.5f && std::abs(a.g * 255 - b.g) < 0.5f && std::abs(a.b * 255 - b.b) < 0.5f;
    }
};

TEST_F(HintsTest, WithoutThePriceEitherHintOpensTheStoreAndChangesNothing) {
    for (const char* hint : {"rainbow_hint", "grenade_hint"}) {
        SCOPED_TRACE(hint);
        startGame(kGameModeMoves);
        putSticks(4, R"([{"a":1,"c":2}])");
        // One coin short of the price, the closest balance that must still be refused.
        setCoins(299);
        // Kept as pointers, so a new piece with the same sticks would still count as a change.
        SticksGroup* first = piece(0);
        SticksGroup* second = piece(1);
        ASSERT_TRUE(press(hint));
        runSeconds(0.7);
        ASSERT_NE(popupOnTop<StorePopup>(), nullptr);
        EXPECT_EQ(coins(), 299);
        EXPECT_EQ(piece(0), first);
        EXPECT_EQ(piece(1), second);
        EXPECT_FALSE(scene->isGrenadeModeOn());
        EXPECT_EQ(cell(4)->getParent(), scene->getLayer());
    }
}

TEST_F(HintsTest, TheMagicStickReplacesOnePieceForThreeHundredCoins) {
    // Exactly the price, which must be enough and leave 0.
    setCoins(300);
    SticksGroup* before[] = {piece(0), piece(1)};
    engine::AudioEngine::clearPlayedFiles();
    ASSERT_TRUE(press("rainbow_hint"));

    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(labelText("coin"), "0");
    EXPECT_EQ(timesPlayed("soundFiles/click.mp3"), 1);
    // The test does not assume which slot gets the magic piece: it finds the slot, and -1 means
    // none seen so far.
    int magicSlot = -1;
    for (int slot = 0; slot < GameScene::kOptionCount; ++slot) {
        ASSERT_NE(piece(slot), nullptr);
        if (piece(slot)->containsMagicStick()) {
            EXPECT_EQ(magicSlot, -1) << "one magic piece only";
            magicSlot = slot;
        } else {
            EXPECT_EQ(piece(slot), before[slot]) << "the other piece stays";
        }
    }
    ASSERT_NE(magicSlot, -1);
    SticksGroup* magic = piece(magicSlot);
    EXPECT_EQ(magic->getSticks().size(), 1u);
    // Slot 0 rests at x 280 and slot 1 at x 520, 120 to either side of 400.
    const Vec2 home(400 + (magicSlot == 0 ? -120.0f : 120.0f), scene->getOptionRowY());
    EXPECT_EQ(magic->getPosition(), home);

    // It drags like any piece: a cell that is full sends it back to its own place.
    runSeconds(1.0);
    // One stick at each of the four angles leaves no room, so even the magic stick is refused.
    putSticks(4, R"([{"a":0,"c":1},{"a":1,"c":1},{"a":2,"c":1},{"a":3,"c":1}])");
    dropOnCell(magicSlot, 4);
    runSeconds(1.0);
    EXPECT_EQ(piece(magicSlot), magic);
    EXPECT_EQ(magic->getPosition(), home);
    EXPECT_FLOAT_EQ(magic->getScale(), 1.0f);

    dropOnCell(magicSlot, 8);
    EXPECT_EQ(cell(8)->getStickColors(), std::vector<int>{Stick::kMagicColor});
    // Two drops but one move: 150 less the one that landed. The refused drop is free.
    EXPECT_EQ(scene->getMovesLeft(), 149);
}

TEST_F(HintsTest, ASecondMagicStickWaitsUntilTheFirstIsPlaced) {
    // Enough for two hints, so a lack of coins cannot be what stops the second press.
    setCoins(600);
    ASSERT_TRUE(press("rainbow_hint"));
    ASSERT_EQ(coins(), 300);
    // Taken after the first hint, so the magic piece is one of the two that must stay.
    SticksGroup* offered[] = {piece(0), piece(1)};
    engine::AudioEngine::clearPlayedFiles();

    ASSERT_TRUE(press("rainbow_hint"));
    runSeconds(0.7);
    EXPECT_EQ(coins(), 300);
    EXPECT_EQ(piece(0), offered[0]);
    EXPECT_EQ(piece(1), offered[1]);
    EXPECT_TRUE(engine::AudioEngine::getPlayedFiles().empty());
    EXPECT_EQ(overlay()->getChildrenCount(), 0u) << "no store either";
}

TEST_F(HintsTest, GrenadeModeRaisesTheFilledCellsAndEveryWayOutPutsThemBack) {
    for (const char* way : {"exit button", "back key", "back button"}) {
        SCOPED_TRACE(way);
        startGame(kGameModeMoves);
        putSticks(0, R"([{"a":0,"c":2}])");
        putSticks(4, R"([{"a":0,"c":1},{"a":1,"c":3},{"a":3,"c":5}])");
        const auto board = boardColours();
        // Measured before the cell changes parent. A local position would mean something else
        // under the overlay, while the world position must stay the same.
        const Vec2 at4 = worldOf(cell(4));
        engine::AudioEngine::clearPlayedFiles();

        ASSERT_TRUE(press("grenade_hint"));
        EXPECT_TRUE(scene->isGrenadeModeOn());
        for (int k = 0; k < GameScene::kCellCount; ++k) {
            // Only cells 0 and 4 hold sticks; the empty ones stay on the scene's layer, unarmed.
            const bool filled = k == 0 || k == 4;
            EXPECT_EQ(cell(k)->getParent() == overlay(), filled) << "cell " << k;
            EXPECT_EQ(cell(k)->isGrenadeArmed(), filled) << "cell " << k;
        }
        EXPECT_EQ(worldOf(cell(4)), at4) << "raised in place";
        EXPECT_EQ(overlay()->getOpacity(), 200);
        EXPECT_TRUE(overlay()->isTouchEnabled());
        engine::Node* exit = overlay()->getChildByName("grenade_hint_exit");
        ASSERT_NE(exit, nullptr);
        EXPECT_NEAR(worldOf(exit).x, 90, 1e-3);
        EXPECT_NEAR(worldOf(exit).y, scene->getHeaderButtonY(), 1e-3);
        EXPECT_EQ(timesPlayed("soundFiles/click.mp3"), 1);
        runSeconds(0.5);  // the cells tremble meanwhile

        const std::string w = way;
        if (w == "exit button") {
            ASSERT_TRUE(press("grenade_hint_exit"));
        } else if (w == "back key") {
            keyRelease(KeyCode::Back);
        } else {
            // The exit button covers the header's back button, so its click is handed over directly.
            scene->onClick(scene->getHeaderBar()->getChildByName("back"));
        }
        // One click for entering and one for leaving, whichever way out was taken.
        EXPECT_EQ(timesPlayed("soundFiles/click.mp3"), 2);
        expectGrenadeModeOff();
        EXPECT_EQ(boardColours(), board);
        EXPECT_EQ(worldOf(cell(4)), at4);
        EXPECT_EQ(coins(), 1000) << "nothing is spent without a blast";
        // Gives a leave popup or a scene change time to appear, so that their absence below means
        // something.
        runSeconds(0.7);
        EXPECT_EQ(popupOnTop<LeavePopup>(), nullptr) << "leaving grenade mode is all back does";
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene);

        tap(worldOf(cell(0)));
        // A tap turns the cell by one step: the stick of colour 2 goes from angle 0 to angle 1.
        EXPECT_EQ(cell(0)->getStickColor(1), 2) << "the cell still takes taps";
        EXPECT_EQ(scene->getMovesLeft(), 149);
    }
}

TEST_F(HintsTest, BlowingUpACellEmptiesItInItsOwnColoursAndCountsNoMove) {
    putSticks(4, R"([{"a":0,"c":3},{"a":1,"c":100},{"a":2,"c":5}])");
    // A stick's colour number is its index in this palette, as the expected colours 3 and 5 show
    // below.
    const auto palette = GameManager::getInstance()->getVtrStickColor();
    ASSERT_TRUE(press("grenade_hint"));
    engine::AudioEngine::clearPlayedFiles();
    tap(worldOf(cell(4)));

    EXPECT_TRUE(cell(4)->isEmpty());
    expectGrenadeModeOff();
    EXPECT_EQ(coins(), 700);
    EXPECT_EQ(labelText("coin"), "700");
    EXPECT_EQ(timesPlayed("soundFiles/explode.mp3"), 1);
    EXPECT_EQ(scene->getMovesLeft(), 150);
    EXPECT_EQ(labelText("mode_value"), "150");
    // A move would schedule this check; a blast must not.
    EXPECT_FALSE(scene->isScheduled(GameScene::kCheckGameOverKey)) << "no game-over test follows";

    std::vector<const engine::ParticleSystem*> bursts;
    // The bursts are children of the cell they came from, one for each stick it held, and are
    // counted before any more time passes.
    for (const engine::Node* child : cell(4)->getChildren())
        if (auto* burst = dynamic_cast<const engine::ParticleSystem*>(child)) bursts.push_back(burst);
    ASSERT_EQ(bursts.size(), 3u);
    // Colour 100 has a burst colour of its own instead of a palette entry.
    const engine::Color3B expected[] = {palette[3], Stick::kMagicEffectColor, palette[5]};
    // Each colour is looked for among all bursts, so the order in which they were added does not
    // matter.
    for (size_t i = 0; i < 3; ++i) {
        bool found = false;
        for (const auto* burst : bursts) found = found || near(burst->getStartColor(), expected[i]);
        EXPECT_TRUE(found) << "burst " << i;
    }

    runSeconds(1.0);
    // If the cell were still armed, this tap could cost another 300 coins.
    tap(worldOf(cell(4)));
    EXPECT_EQ(coins(), 700) << "the emptied cell is no longer armed";
}

TEST_F(HintsTest, GrenadeModeKeepsThePiecesTheEmptyCellsAndTheHeaderOutOfReach) {
    putSticks(0, R"([{"a":0,"c":2}])");
    ASSERT_TRUE(press("grenade_hint"));
    const Vec2 pieceHome = worldOf(piece(0));

    tap(worldOf(cell(8)));
    drag(pieceHome, worldOf(cell(8)) - Vec2(0, kRide));
    // The press succeeds although the store must not open: a true result does not mean that the
    // game acted on the click.
    ASSERT_TRUE(press("coins"));  // under the backdrop
    runSeconds(0.7);

    EXPECT_TRUE(scene->isGrenadeModeOn());
    // Outside grenade mode a tap on this empty cell does cost a move, as the end of the test
    // shows, so 150 means that the tap was kept out.
    EXPECT_EQ(scene->getMovesLeft(), 150);
    EXPECT_TRUE(cell(8)->isEmpty());
    EXPECT_EQ(worldOf(piece(0)), pieceHome);
    EXPECT_EQ(popupOnTop<StorePopup>(), nullptr);

    ASSERT_TRUE(press("grenade_hint_exit"));
    tap(worldOf(cell(8)));
    EXPECT_EQ(scene->getMovesLeft(), 149) << "taps reach the board again";
}

TEST_F(HintsTest, AnEmptyBoardHasNothingToBlowUp) {
    engine::AudioEngine::clearPlayedFiles();
    ASSERT_TRUE(press("grenade_hint"));
    EXPECT_FALSE(scene->isGrenadeModeOn());
    // Looked for, not asked for: asking makes the backdrop.
    for (engine::Node* child : scene->getChildren()) {
        auto* backdrop = dynamic_cast<engine::ImageView*>(child);
        if (!backdrop) continue;
        EXPECT_EQ(backdrop->getChildrenCount(), 0u);
        EXPECT_EQ(backdrop->getOpacity(), 0) << "the scene is not dimmed";
        EXPECT_FALSE(backdrop->isTouchEnabled());
    }
    EXPECT_TRUE(engine::AudioEngine::getPlayedFiles().empty());
    EXPECT_EQ(coins(), 1000);
}

TEST_F(HintsTest, ABalanceThatFellMeanwhileBuysNoBlast) {
    putSticks(4, R"([{"a":0,"c":3}])");
    ASSERT_TRUE(press("grenade_hint"));
    // The coins drop after the mode was entered, so the price has to be checked again at the
    // blast. Checking it only at the button would let this one through.
    setCoins(100);
    tap(worldOf(cell(4)));
    EXPECT_EQ(cell(4)->getStickColors(), std::vector<int>{3});
    EXPECT_EQ(coins(), 100);
    // With the store on top only the cells are checked here: the dimmed backdrop is the store's by
    // now.
    expectGrenadeModeOff();
    EXPECT_NE(popupOnTop<StorePopup>(), nullptr);
}

TEST_F(HintsTest, TheTimeRunningOutEndsGrenadeModeBeforeTheGameOverPopup) {
    startGame(kGameModeTimed);
    putSticks(0, R"([{"a":0,"c":2}])");
    putSticks(4, R"([{"a":1,"c":3}])");
    // Leaves about 1.4 s of the 150, enough to enter grenade mode; the 2 s run below then crosses
    // the limit while the cells are still raised.
    runSeconds(147.5);  // 148.6 s in
    ASSERT_TRUE(press("grenade_hint"));
    ASSERT_TRUE(scene->isGrenadeModeOn());
    runSeconds(2.0);

    auto* over = popupOnTop<GameOverPopup>();
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->getReason(), "Time Out!");
    expectGrenadeModeOff();
    EXPECT_EQ(cell(0)->getStickColors(), std::vector<int>{2}) << "the board is whole under the popup";
    EXPECT_EQ(cell(4)->getStickColors(), std::vector<int>{3});
    // The grenade exit button and the raised cells must be gone from the overlay, not just hidden
    // under the popup.
    EXPECT_EQ(overlay()->getChildrenCount(), 1u) << "only the popup";
}

TEST_F(HintsTest, GrenadeModeWaitsForALeavingPopupAndThenStaysDimmed) {
    putSticks(4, R"([{"a":0,"c":3}])");
    ASSERT_TRUE(press("coins"));
    runSeconds(0.7);
    ASSERT_TRUE(press("close"));
    // One frame starts the store's exit without finishing it, so the popup still occupies the
    // overlay when the hint is pressed.
    runFrames(1);
    ASSERT_TRUE(press("grenade_hint"));  // the store is still sliding out
    EXPECT_FALSE(scene->isGrenadeModeOn());

    runSeconds(0.7);
    ASSERT_EQ(overlay()->getChildrenCount(), 0u);
    ASSERT_TRUE(press("grenade_hint"));
    // Waits before looking, so that anything left over from the popup's exit that cleared the
    // backdrop late would show.
    runSeconds(1.0);
    EXPECT_TRUE(scene->isGrenadeModeOn());
    EXPECT_EQ(overlay()->getOpacity(), 200);
    EXPECT_TRUE(overlay()->isTouchEnabled());
}

}  // namespace
