// The first-run tutorial played with real touches: its script and boards, the one accepted cell
// per drag, the pointing hand, its own score, back, and the hand-over to the home scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/board/Stick.h"
#include "game/board/SticksCell.h"
#include "game/board/SticksGroup.h"
#include "game/platform/AppDelegate.h"
#include "game/play/TutorialScene.h"
#include "game/progress/GameManager.h"
#include "game/screens/HomeScene.h"
#include "support/GameFixture.h"

using engine::Vec2;

namespace {

// A lifted piece grabbed at its centre rides this far above the finger.
constexpr float kRide = 150;

/// Slot → colour of a cell's or piece's sticks, so boards compare as plain values.
using Sticks = std::map<int, int>;

// Angles without a stick are left out, so an empty cell gives an empty map and two maps are equal
// only when the same angles hold the same colours.
Sticks sticksOf(const SticksCell* cell) {
    Sticks s;
    for (int a = 0; a < Stick::kAngleCount; ++a)
        if (cell->getStickColor(a) != Stick::kNoColor) s[a] = cell->getStickColor(a);
    return s;
}

// Gives a piece the same form as a cell. It reads through the pointer at once, so tests first
// assert that option() is not null.
Sticks sticksOf(const SticksGroup* group) {
    Sticks s;
    for (const auto& [angle, stick] : group->getSticks()) s[angle] = stick->getStickColor();
    return s;
}

class TutorialTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(loadAtlas());
    }

    /// Runs a new tutorial and lets its first step and the opening wobbles pass.
    void start() {
        // The ASSERT below returns from this helper only. The calling test carries on after such a
        // failure.
        scene = TutorialScene::createScene();
        ASSERT_NE(scene, nullptr);
        runScene(scene);
        runSeconds(1.0);
    }

    /// A fresh engine and data directory, for tables of cases that each need their own run.
    void startOver() {
        // Calls the fixture's own hooks in the middle of a test. `scene` still points at the old
        // tutorial afterwards, so start() must run before any helper that reads it.
        TearDown();
        SetUp();
    }

    engine::Director* director() const { return engine::Director::getInstance(); }
    bool tutorialRuns() const { return director()->getRunningScene() == scene; }
    SticksCell* cell(int k) const { return scene->getCell(k); }
    SticksGroup* option() const { return scene->getOption(); }
    engine::Sprite* hand() const { return scene->getHand(); }
    Vec2 worldOf(const engine::Node* node) const { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    std::string scoreText() const {
        // The placeholder turns a missing or differently typed label into a readable mismatch
        // instead of a null dereference.
        auto* label = dynamic_cast<engine::Label*>(scene->getHeaderBar()->getChildByName("score"));
        return label ? label->getString() : "<no score label>";
    }
    std::string instruction() const { return scene->getInstructionLabel()->getString(); }
    std::vector<Sticks> board() const {
        std::vector<Sticks> b;
        for (int k = 0; k < TutorialScene::kCellCount; ++k) b.push_back(sticksOf(cell(k)));
        return b;
    }

    /// Grabs the offered piece at its centre, lifts it and brings its centre over `centre`.
    void liftTo(Vec2 centre) {
        // The finger aims 150 below the wanted centre: for a centre at (400, 700) it ends at (400,
        // 550). The small first move turns the touch into a drag, and the frames after it let the
        // piece rise before the long move starts.
        const Vec2 from = worldOf(option());
        touchDown(from);
        touchMove(from + Vec2(0, 10));
        runFrames(3);  // the lift
        const Vec2 start = from + Vec2(0, 10);
        const Vec2 finger = centre - Vec2(0, kRide);
        // Six equal steps, so the piece sees a path and not one jump. At i = 6 the factor is 1 and
        // the finger is at its target.
        for (int i = 1; i <= 6; ++i) touchMove(start + (finger - start) * (static_cast<float>(i) / 6));
    }
    void dropAt(Vec2 centre) {
        liftTo(centre);
        // Releases where liftTo left the finger, so the drop itself moves nothing.
        touchUp(centre - Vec2(0, kRide));
    }
    void dropOnCell(int k) { dropAt(worldOf(cell(k))); }

    /// From a fresh start to the tapping step: both pieces placed where the script wants them.
    void playToTheDiagonal() {
        // Both waits outlast the scene's delays: 1.5 s against the 1.2 s before the second piece
        // is offered, and 0.6 s against the 0.4 s before the diagonal is asked for.
        start();
        dropOnCell(4);
        runSeconds(1.5);
        dropOnCell(0);
        runSeconds(0.6);
        ASSERT_EQ(scene->getStepIndex(), 3u);
    }

    static long timesPlayed(const std::string& sound) {
        // The list of played files keeps growing during a run, so tests that start midway take a
        // count first and compare the difference.
        const auto& played = engine::AudioEngine::getPlayedFiles();
        return std::count(played.begin(), played.end(), "soundFiles/" + sound);
    }

    // Set by start() or by the test itself, and not owned here. Once the home scene has taken
    // over, tests ask the director and leave this pointer alone.
    TutorialScene* scene = nullptr;
};

void expectNear(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.5f) << what;
    EXPECT_NEAR(got.y, want.y, 0.5f) << what;
}

TEST_F(TutorialTest, EntryPlaysTheBoardSoundAndShowsTheFirstStepATenthOfASecondLater) {
    scene = TutorialScene::createScene();
    ASSERT_NE(scene, nullptr);
    runScene(scene);
    EXPECT_EQ(timesPlayed("board_load.mp3"), 1);
    // Few enough frames to stay inside the opening delay, in which the board has no piece, no hand
    // and no text. The six frames further down cross it.
    runFrames(3);
    EXPECT_EQ(scene->getStepIndex(), 0u);
    EXPECT_EQ(option(), nullptr);
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_EQ(instruction(), "");
    runFrames(6);

    EXPECT_EQ(scene->getStepIndex(), 1u);
    EXPECT_EQ(instruction(), "Drag and place the sticks");
    EXPECT_EQ(scoreText(), "0");
    // Cells 3 and 5 share just one stick, colour 2 at angle 2, and the offered piece has the same
    // one. Dropped on cell 4 it therefore completes the middle row and no other line.
    const std::vector<Sticks> firstBoard = {{}, {}, {}, {{0, 1}, {1, 0}, {2, 2}}, {}, {{0, 0}, {1, 1}, {2, 2}}, {}, {}, {}};
    EXPECT_EQ(board(), firstBoard);
    // k / 3 is the row, so only cells 3, 4 and 5 are expected to show.
    for (int k = 0; k < TutorialScene::kCellCount; ++k) EXPECT_EQ(cell(k)->isVisible(), k / 3 == 1) << "cell " << k;
    ASSERT_NE(option(), nullptr);
    EXPECT_EQ(sticksOf(option()), (Sticks{{1, 4}, {2, 2}, {3, 3}}));
    expectNear(option()->getPosition(), {cell(1)->getPosition().x, scene->getOptionRowY()}, "the piece");
    EXPECT_TRUE(scene->isOptionShown());
    EXPECT_TRUE(hand()->isVisible());
    EXPECT_EQ(scene->getHeaderBar()->getChildrenCount(), 1u) << "no back button or other header item";
}

TEST_F(TutorialTest, TheCellsSitWhereThePlayBoardPutsThem) {
    start();
    // The expected places are computed from the scene's own measurements by the shared layout
    // code, so this holds for whatever frame the fixture uses. Cell 5, for example, belongs at
    // column 2, row 1.
    const BoardLayout layout =
        BoardLayout::compute(scene->getVisibleSize().width, scene->getVisibleSize().height, scene->getScreenHeightType(),
                             scene->getHeaderHeight(), scene->getBottomMargin());
    for (int k = 0; k < TutorialScene::kCellCount; ++k)
        expectNear(cell(k)->getPosition(), {layout.columnX(k % 3), layout.rowY(k / 3)}, "cell " + std::to_string(k));
    EXPECT_FLOAT_EQ(scene->getOptionRowY(), layout.optionRowY);
    EXPECT_FLOAT_EQ(scene->getControlRowY(), layout.controlRowY);
}

// Times from the start of a hand loop, each in the middle of a step so frame rounding cannot move it.
TEST_F(TutorialTest, TheMovingHandLoopsFromThePieceToTheCell) {
    start();
    // 400 is the middle of the 800-wide design, where the piece sits. The hand is drawn 50 to the
    // left of its target and 10 below it.
    const Vec2 from(400 - 50, scene->getOptionRowY() - 10);
    const Vec2 to = cell(4)->getPosition() + Vec2(-50, -10);
    // Starting the loop here gives it a known zero, from which the sample times below are counted.
    scene->showMovingHand(from, to);
    struct Sample {
        double at;
        Vec2 position;
        int opacity;
        float scale;
    };
    // One loop lasts 2.45 s, so the last two rows repeat earlier ones a full loop later. The move
    // runs from 0.8 to 1.6 s, which puts its middle at 1.2 s.
    const Sample samples[] = {
        {0.0, from, 0, 0.9f},
        {0.7, from, 255, 0.85f},                    // faded in, pressed, waiting
        {1.2, (from + to) * 0.5f, 255, 0.85f},      // half-way along its 0.8 s move
        {1.95, to, 255, 0.85f},                     // resting on the cell
        {2.35, from, 0, 0.9f},                      // faded out and back at the start
        {2.45 + 0.7, from, 255, 0.85f},             // and again
        {2.45 + 1.95, to, 255, 0.85f},
    };
    double now = 0;
    for (const Sample& s : samples) {
        // Sample times are absolute, so only the difference is run: from 0.7 to 1.2 that is 0.5 s.
        runSeconds(s.at - now);
        now = s.at;
        const std::string what = "at " + std::to_string(s.at) + " s";
        expectNear(hand()->getPosition(), s.position, what);
        EXPECT_EQ(hand()->getOpacity(), s.opacity) << what;
        EXPECT_NEAR(hand()->getScaleX(), s.scale, 1e-3) << what;
        EXPECT_FLOAT_EQ(hand()->getRotation(), -20) << what;
        EXPECT_TRUE(hand()->isVisible()) << what;
    }
}

TEST_F(TutorialTest, TheTappingHandPressesInPlace) {
    start();
    const Vec2 at = cell(8)->getPosition() + Vec2(-40, -10);
    scene->showTappingHand(at);
    struct Sample {
        double at;
        float scale;
        float rotation;
    };
    // A press lasts 0.8 s in all: smaller and turned further at 0.3 s, back at rest by 0.7 s. The
    // last two rows check the same points one loop later.
    const Sample samples[] = {{0.0, 0.9f, -20}, {0.3, 0.75f, -30}, {0.7, 0.85f, -20}, {0.8 + 0.3, 0.75f, -30}, {0.8 + 0.7, 0.85f, -20}};
    double now = 0;
    for (const Sample& s : samples) {
        runSeconds(s.at - now);
        now = s.at;
        const std::string what = "at " + std::to_string(s.at) + " s";
        expectNear(hand()->getPosition(), at, what);
        EXPECT_EQ(hand()->getOpacity(), 255) << what;
        EXPECT_NEAR(hand()->getScaleX(), s.scale, 1e-3) << what;
        EXPECT_NEAR(hand()->getRotation(), s.rotation, 1e-3) << what;
    }
}

TEST_F(TutorialTest, TheFirstPieceGoesNowhereButCellFour) {
    struct Case {
        const char* where;
        std::function<Vec2()> centre;
    };
    // The positions are lambdas because the table is built before start(), when there is no scene
    // to measure yet.
    const Case cases[] = {
        {"on cell 3, taken", [this] { return worldOf(cell(3)); }},
        {"on hidden cell 1, empty", [this] { return worldOf(cell(1)); }},
        {"on hidden cell 0, empty", [this] { return worldOf(cell(0)); }},
        {"between cells 3 and 4", [this] { return (worldOf(cell(3)) + worldOf(cell(4))) * 0.5f; }},
        {"above the board", [this] { return worldOf(cell(1)) + Vec2(0, 200); }},
    };
    start();
    // Taken once for the whole table: each refused drop has to leave the board and the piece
    // exactly as the next case expects them.
    const std::vector<Sticks> before = board();
    const Vec2 home = option()->getPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Counted before the lift, so the difference of two covers the lift and the return,
        // whatever earlier cases played.
        const long moves = timesPlayed("stick_move.mp3");
        liftTo(c.centre());
        EXPECT_FALSE(hand()->isVisible()) << "the hand hides while the piece is held";
        touchUp(c.centre() - Vec2(0, kRide));
        runSeconds(0.3);

        EXPECT_EQ(board(), before);
        expectNear(option()->getPosition(), home, "back at its place");
        EXPECT_EQ(timesPlayed("stick_move.mp3"), moves + 2) << "one for the lift, one for the way back";
        EXPECT_TRUE(hand()->isVisible()) << "the hand shows again";
        EXPECT_EQ(scene->getStepIndex(), 1u);
    }
}

// A touch that never became a drag, or one the system took away, hid the hand too.
TEST_F(TutorialTest, AnUnfinishedTouchOnThePieceBringsTheHandBack) {
    struct Case {
        const char* what;
        std::function<void()> touch;
        long moveSounds;
    };
    // A tap never lifts the piece and so makes no move sound. The cancelled drag lifts it and
    // sends it back, which makes two. It is cancelled over cell 4, the one cell that would accept
    // it, to show that a cancel does not place.
    const Case cases[] = {
        {"a tap", [this] { tap(worldOf(option())); }, 0},
        {"a drag cancelled over cell 4",
         [this] {
             const Vec2 centre = worldOf(cell(4));
             liftTo(centre);
             headless().loop().touchCancel(centre - Vec2(0, kRide));
         },
         2},
    };
    start();
    const Vec2 home = option()->getPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long moves = timesPlayed("stick_move.mp3");
        c.touch();
        runSeconds(0.3);
        EXPECT_TRUE(hand()->isVisible());
        expectNear(option()->getPosition(), home, "the piece");
        EXPECT_TRUE(cell(4)->isEmpty());
        EXPECT_EQ(timesPlayed("stick_move.mp3"), moves + c.moveSounds);
    }
    // The score counts at the drop, while its label changes later, so getTutorialScore can be read
    // without waiting.
    dropOnCell(4);
    EXPECT_EQ(scene->getTutorialScore(), 10) << "the piece still goes to cell 4 afterwards";
}

TEST_F(TutorialTest, TheWholeTutorialPlayedByTouches) {
    start();

    // 1. The first piece on cell 4 completes the middle row at angle 2 (colour 2).
    dropOnCell(4);
    // The piece brought {1: 4, 2: 2, 3: 3}. The match takes the colour 2 stick at angle 2 out of
    // cells 3, 4 and 5 and leaves their other sticks alone.
    EXPECT_EQ(board()[3], (Sticks{{0, 1}, {1, 0}}));
    EXPECT_EQ(board()[4], (Sticks{{1, 4}, {3, 3}}));
    EXPECT_EQ(board()[5], (Sticks{{0, 0}, {1, 1}}));
    EXPECT_EQ(timesPlayed("stick_place.mp3"), 1);
    // These two waits straddle the 1.2 s mark: at 1.1 s the old score and the hidden outer rows
    // still stand, at 1.3 s both have changed.
    runSeconds(1.1);
    EXPECT_EQ(scoreText(), "0") << "the score flips over first";
    EXPECT_FALSE(cell(0)->isVisible());
    runSeconds(0.2);
    EXPECT_EQ(scoreText(), "10");
    EXPECT_EQ(scene->getTutorialScore(), 10);

    // 2. 1.2 s after the match: the outer rows, cells 0 and 8, and the hand pointing at cell 0.
    EXPECT_EQ(scene->getStepIndex(), 2u);
    for (int k = 0; k < TutorialScene::kCellCount; ++k) EXPECT_TRUE(cell(k)->isVisible()) << "cell " << k;
    EXPECT_EQ(board()[0], (Sticks{{0, 2}, {2, 1}}));
    EXPECT_EQ(board()[8], (Sticks{{0, 0}, {2, 3}, {3, 2}}));
    ASSERT_NE(option(), nullptr);
    EXPECT_EQ(sticksOf(option()), (Sticks{{1, 2}, {3, 3}}));
    runSeconds(1.75);  // 1.85 s into its loop, resting at the end of its move
    expectNear(hand()->getPosition(), cell(0)->getPosition() + Vec2(-50, -10), "the hand at the end of its move");

    // 3. The second piece on cell 0: a new piece that cannot be dragged, and 0.4 s later the diagonal.
    dropOnCell(0);
    // The piece fills the free angles 1 and 3. The diagonal now has colour 3 at angle 3 in cells 0
    // and 4, but cell 8 holds colour 2 there, so nothing matches yet.
    EXPECT_EQ(board()[0], (Sticks{{0, 2}, {1, 2}, {2, 1}, {3, 3}}));
    SticksGroup* watched = option();
    ASSERT_NE(watched, nullptr);
    EXPECT_FALSE(watched->getSticks().empty());
    const Vec2 watchedAt = watched->getPosition();
    const long moves = timesPlayed("stick_move.mp3");
    // Tried during the short delay before the diagonal is asked for. The path ends where a piece
    // that could be dragged would come down on cell 4.
    drag(worldOf(watched), worldOf(cell(4)) - Vec2(0, kRide));
    EXPECT_EQ(watched->getPosition(), watchedAt) << "the last piece only sits there";
    EXPECT_EQ(timesPlayed("stick_move.mp3"), moves);
    EXPECT_EQ(instruction(), "Drag and place the sticks");
    runSeconds(0.2);
    EXPECT_EQ(instruction(), "Try matching a line with 3 sticks\nof the same color diagonally");
    EXPECT_TRUE(hand()->isVisible());
    expectNear(hand()->getPosition(), cell(8)->getPosition() + Vec2(-40, -10), "the tapping hand");

    // 4. One tap on cell 8 turns its colour-3 stick to angle 3: the main diagonal matches.
    tap(worldOf(cell(8)));
    for (int k : {0, 4, 8}) EXPECT_EQ(cell(k)->getStickColor(3), -1) << "diagonal cleared in cell " << k;
    EXPECT_EQ(board()[8], (Sticks{{0, 2}, {1, 0}}));
    EXPECT_FALSE(hand()->isVisible());
    runSeconds(1.25);
    EXPECT_EQ(scoreText(), "20");
    runSeconds(0.85);  // 2.1 s after the match
    EXPECT_TRUE(tutorialRuns());
    // The flag must still be unset while the tutorial is on screen. It is found in the store once
    // the home scene runs.
    EXPECT_FALSE(GameManager::getInstance()->isTutorialCompleted());
    runSeconds(0.2);
    EXPECT_NE(dynamic_cast<HomeScene*>(director()->getRunningScene()), nullptr) << "home follows about 2.2 s later";
    EXPECT_TRUE(engine::KeyValueStore::getInstance()->getBoolForKey("tutorial_completed", false));

    // Leaving stored no game and no score.
    auto* store = engine::KeyValueStore::getInstance();
    // The defaults are values a game would not store, so getting them back means that the key was
    // never written. A default of 0 could not be told from a stored zero.
    EXPECT_EQ(store->getStringForKey("endless_progress", "<none>"), "<none>");
    for (const char* key : {"endless_score", "endless_high_score", "moves_high_score", "timed_high_score", "game_xp"})
        EXPECT_EQ(store->getIntegerForKey(key, -1), -1) << key;
}

TEST_F(TutorialTest, OnlyCellEightTakesTapsAndOnlyOnceTheDiagonalIsAskedFor) {
    start();
    dropOnCell(4);
    runSeconds(1.5);
    // Before the diagonal step cell 8 is as deaf as the rest.
    std::vector<Sticks> before = board();
    // The second piece is still waiting to be placed at this point, so even the right cell has to
    // ignore the tap.
    tap(worldOf(cell(8)));
    runSeconds(0.3);
    EXPECT_EQ(board(), before);

    dropOnCell(0);
    runSeconds(0.6);
    before = board();
    // Stops before cell 8, whose tap would complete the diagonal and end the run of unchanged
    // boards.
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("cell " + std::to_string(k));
        tap(worldOf(cell(k)));
        runSeconds(0.3);
        EXPECT_EQ(board(), before);
        EXPECT_TRUE(hand()->isVisible());
    }
    // Longer than the 1.2 s in which a match changes the score and the step, so a late reaction to
    // one of the taps would show here.
    runSeconds(1.5);
    EXPECT_EQ(scene->getTutorialScore(), 10);
    EXPECT_EQ(scene->getStepIndex(), 3u);
}

TEST_F(TutorialTest, ATapOnCellEightThatEndsOutsideItShowsTheHandAgain) {
    playToTheDiagonal();
    const std::vector<Sticks> before = board();
    touchDown(worldOf(cell(8)));
    EXPECT_FALSE(hand()->isVisible());
    // 120 above the centre is outside the cell, so the release does not count as a tap and the
    // board must stay as it is.
    touchUp(worldOf(cell(8)) + Vec2(0, 120));
    EXPECT_TRUE(hand()->isVisible());
    // Read with no frame in between: the loop starts at scale 0.9, while a hand caught in
    // mid-press would be near 0.75.
    EXPECT_NEAR(hand()->getScaleX(), 0.9f, 0.05f) << "the tapping loop starts over";
    runSeconds(0.5);
    EXPECT_EQ(board(), before);

    tap(worldOf(cell(8)));
    runSeconds(1.3);
    EXPECT_EQ(scoreText(), "20");
}

TEST_F(TutorialTest, BackPlaysTheClickAndEndsTheAppWithoutCompletingTheTutorial) {
    struct Case {
        const char* when;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"at the first drag", [this] { start(); }},
        {"at the diagonal", [this] { playToTheDiagonal(); }},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // The framework has already run SetUp for the first case. Later cases need a fresh engine
        // because the one before them ended the director.
        if (!first) startOver();
        first = false;
        c.reach();
        const long clicks = timesPlayed("click.mp3");
        keyRelease(engine::KeyCode::Back);
        EXPECT_EQ(timesPlayed("click.mp3"), clicks + 1);
        // The click is heard at once, but the director is asked for its state only after one more
        // frame.
        stepFrame();
        EXPECT_TRUE(director()->isEnded());
        EXPECT_FALSE(engine::KeyValueStore::getInstance()->getBoolForKey("tutorial_completed", false));
        EXPECT_EQ(engine::KeyValueStore::getInstance()->getStringForKey("endless_progress", "<none>"), "<none>");
    }
}

TEST_F(TutorialTest, TheSplashOpensTheTutorialUntilItIsCompleted) {
    // Goes through the game's own start-up instead of creating the scene directly. The fixture's
    // data directory is new, so no completed tutorial is stored in it.
    std::unique_ptr<engine::Application> app = createGameApplication();
    app->initGLContextAttrs();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    runSeconds(0.5);
    EXPECT_NE(dynamic_cast<TutorialScene*>(director()->getRunningScene()), nullptr);
}

// The two-line instruction sits between the header's score and the board on every screen shape.
TEST_F(TutorialTest, TheInstructionFitsBetweenTheScoreAndTheBoard) {
    const engine::Size frames[] = {{768, 1024}, {720, 1280}, {1080, 2160}, {720, 1520}, {1080, 2400}};
    for (const engine::Size& frame : frames) {
        SCOPED_TRACE(std::to_string(static_cast<int>(frame.width)) + "x" + std::to_string(static_cast<int>(frame.height)));
        // The order matters: starting over builds a new view with the default frame, which would
        // undo a size set earlier, and the scene lays itself out when it is created.
        startOver();
        setFrameSize(frame);
        // The diagonal step is the one whose instruction has two lines, so it needs the most
        // height.
        playToTheDiagonal();
        const engine::Rect text = scene->getInstructionLabel()->getWorldBoundingBox();
        const engine::Rect score = scene->getHeaderBar()->getChildByName("score")->getWorldBoundingBox();
        EXPECT_GT(text.size.height, 0.0f);
        // y grows upwards, so the top edge of the text is compared with the bottom edge of the
        // score, and below it the text's bottom edge with the tops of cells 0 to 2, the row
        // nearest to it.
        EXPECT_LT(text.getMaxY(), score.getMinY()) << "text runs into the score";
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(text.getMinY(), cell(k)->getWorldBoundingBox().getMaxY()) << "text runs into cell " << k;
        EXPECT_GE(text.getMinX(), 0.0f);
        EXPECT_LE(text.getMaxX(), scene->getVisibleSize().width);
    }
}

}  // namespace
