// Complete lines after placements and tap turns: what is cleared, the points and when they land,
// the effects and sounds, and the moves counter.
#include <gtest/gtest.h>

#include <limits>

#include "engine/Particles.h"
#include "engine/Sprite.h"
#include "scenario/PlayFixture.h"

namespace {

class MatchingTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        startGame(kGameModeMoves);
    }

    size_t childrenOfType(const char* type) const {
        size_t n = 0;
        // Adds 1 for each match. Only direct children of the layer are counted, so the particle
        // emitters, which hang on the cells, are left out.
        for (const engine::Node* child : scene->getLayer()->getChildren()) n += child->getTypeName() == type;
        return n;
    }
};

TEST_F(MatchingTest, APlacementCompletingARowClearsItAndScoresTenAfterTheFlip) {
    putSticks(0, R"([{"a":2,"c":3},{"a":0,"c":1}])");
    putSticks(1, R"([{"a":2,"c":3}])");
    offer(0, R"([{"a":2,"c":3}])");
    dropOnCell(0, 2);

    for (int k : {0, 1, 2}) EXPECT_EQ(cell(k)->getStickColor(2), -1) << "cleared at once, cell " << k;
    EXPECT_EQ(cell(0)->getStickColor(0), 1) << "a stick off the line stays";
    EXPECT_FALSE(cell(1)->getChildByName(SticksCell::kDotName)->isVisible());
    EXPECT_EQ(childrenOfType("MotionStreak"), 3u);

    runSeconds(1.1);
    EXPECT_EQ(score(), 0) << "the score label is still folding";
    runSeconds(0.2);
    EXPECT_EQ(score(), 10);
    EXPECT_EQ(labelText("score"), "10");
    runSeconds(0.4);
    EXPECT_EQ(scene->findChildByNameRecursive("score")->getScaleX(), 1.0f);
    EXPECT_EQ(childrenOfType("MotionStreak"), 0u) << "trails leave once faded";
    EXPECT_EQ(scene->getMovesLeft(), 149);
}

TEST_F(MatchingTest, AScoreNearTheIntLimitStopsThereInsteadOfWrapping) {
    const int top = std::numeric_limits<int>::max();
    scene->restoreScore(top - 5);
    putSticks(0, R"([{"a":2,"c":3}])");
    putSticks(1, R"([{"a":2,"c":3}])");
    offer(0, R"([{"a":2,"c":3}])");
    dropOnCell(0, 2);
    runSeconds(1.5);
    EXPECT_EQ(score(), top);
    EXPECT_EQ(labelText("score"), std::to_string(top));
}

TEST_F(MatchingTest, SticksPointingAcrossTheLineDoNotCompleteIt) {
    putSticks(0, R"([{"a":0,"c":3}])");
    putSticks(1, R"([{"a":0,"c":3}])");
    offer(0, R"([{"a":0,"c":3}])");
    dropOnCell(0, 2);
    // Well past the 1.3 s by which points land, so a score of 0 means no match and not a late one.
    runSeconds(1.5);
    for (int k : {0, 1, 2}) EXPECT_EQ(cell(k)->getStickColor(0), 3) << k;
    EXPECT_EQ(score(), 0);
}

TEST_F(MatchingTest, TheCentreCellCompletingFourLinesScores160) {
    // Every line through the centre waits for its centre stick.
    putSticks(3, R"([{"a":2,"c":1}])");
    putSticks(5, R"([{"a":2,"c":1}])");
    putSticks(1, R"([{"a":0,"c":2}])");
    // Colour 100 in the middle column: with cells 1 and 4 in colour 2, the line still matches.
    putSticks(7, R"([{"a":0,"c":100}])");
    putSticks(0, R"([{"a":3,"c":4}])");
    putSticks(8, R"([{"a":3,"c":4}])");
    putSticks(6, R"([{"a":1,"c":5}])");
    putSticks(2, R"([{"a":1,"c":5}])");
    offer(0, R"([{"a":0,"c":2},{"a":1,"c":5},{"a":2,"c":1},{"a":3,"c":4}])");
    dropOnCell(0, 4);
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(cell(k)->isEmpty()) << k;
    // Three trails for each of the four lines; the centre cell gives one to each line through it.
    EXPECT_EQ(childrenOfType("MotionStreak"), 12u);
    runSeconds(1.3);
    // Points grow with the square of the lines completed together: 1 gives 10, 2 give 40 and 4
    // give 4 × 4 × 10 = 160.
    EXPECT_EQ(score(), 160);
}

TEST_F(MatchingTest, AThreeMagicLineMatchesInTheFallbackColour) {
    putSticks(0, R"([{"a":0,"c":100}])");
    putSticks(3, R"([{"a":0,"c":100}])");
    offer(0, R"([{"a":0,"c":100}])");
    dropOnCell(0, 6);
    for (int k : {0, 3, 6}) EXPECT_TRUE(cell(k)->isEmpty()) << k;
    size_t rings = 0;
    for (const engine::Node* child : scene->getLayer()->getChildren()) {
        // The rings are the layer's only plain sprites here, one for each cleared cell.
        if (child->getTypeName() != "Sprite") continue;
        ++rings;
        EXPECT_EQ(child->getColor(), (engine::Color3B{228, 133, 5}));
    }
    EXPECT_EQ(rings, 3u);
    for (const engine::Node* child : scene->getLayer()->getChildren()) {
        if (child->getTypeName() == "MotionStreak") {
            EXPECT_EQ(child->getColor(), (engine::Color3B{228, 133, 5}));
        }
    }
    runSeconds(1.3);
    EXPECT_EQ(score(), 10);
}

TEST_F(MatchingTest, TheEffectColourIsTheFirstPlainStickOfTheLine) {
    // The line starts with a magic stick, which has no colour of its own to lend, so the effects
    // take colour 3 from cell 1.
    putSticks(0, R"([{"a":2,"c":100}])");
    putSticks(1, R"([{"a":2,"c":3}])");
    offer(0, R"([{"a":2,"c":3}])");
    dropOnCell(0, 2);
    size_t emitters = 0;
    for (int k : {0, 1, 2}) {
        for (const engine::Node* child : cell(k)->getChildren()) {
            auto* emitter = dynamic_cast<const engine::ParticleSystem*>(child);
            if (!emitter) continue;
            ++emitters;
            EXPECT_NEAR(emitter->getStartColor().r, 218 / 255.0f, 1e-3);  // colour 3, brick orange
            EXPECT_NEAR(emitter->getEndColor().a, 0, 1e-6);
        }
    }
    EXPECT_EQ(emitters, 3u);
}

TEST_F(MatchingTest, ClearingSoundsTakeOffAtATenthAndHitTwoTenthsLater) {
    putSticks(0, R"([{"a":2,"c":3}])");
    putSticks(1, R"([{"a":2,"c":3}])");
    offer(0, R"([{"a":2,"c":3}])");
    // The drop is split into lift and release so that the sounds of the lift can be cleared and
    // the times below count from the release.
    liftTo(0, worldOf(cell(2)));
    engine::AudioEngine::clearPlayedFiles();
    // The finger must come up where liftTo left it, kRide below the cell's centre, for the piece
    // to land on cell 2.
    touchUp(worldOf(cell(2)) - engine::Vec2(0, kRide));
    runSeconds(0.05);
    EXPECT_EQ(timesPlayed("soundFiles/take_off.mp3"), 0);
    runSeconds(0.1);
    EXPECT_EQ(timesPlayed("soundFiles/take_off.mp3"), 1);
    EXPECT_EQ(timesPlayed("soundFiles/hit.mp3"), 0);
    runSeconds(0.2);
    EXPECT_EQ(timesPlayed("soundFiles/hit.mp3"), 1);
}

TEST_F(MatchingTest, TwoMatchesATapApartAddTheirOwnPoints) {
    // Row 0 by a placement (10), then a tap that completes row 1 and column 1 (40).
    putSticks(0, R"([{"a":2,"c":3}])");
    putSticks(1, R"([{"a":2,"c":3}])");
    offer(0, R"([{"a":2,"c":3}])");
    // Cell 4 turned from 1 → 2 and 3 → 0 completes row 1 and column 1.
    putSticks(3, R"([{"a":2,"c":5}])");
    putSticks(5, R"([{"a":2,"c":5}])");
    putSticks(4, R"([{"a":1,"c":5},{"a":3,"c":6}])");
    putSticks(7, R"([{"a":0,"c":6}])");
    // Cell 1 needs both its sticks, colour 3 for row 0 and colour 6 for column 1, so this counts
    // on restoreSticks adding to what the cell holds.
    putSticks(1, R"([{"a":0,"c":6}])");
    dropOnCell(0, 2);
    runSeconds(0.3);
    tap(worldOf(cell(4)));
    // 1.25 s after the drop but only 0.95 s after the tap: the first 10 points are in, the 40 are
    // not. The next 0.3 s lets them land.
    runSeconds(0.95);
    EXPECT_EQ(score(), 10) << "the first flip has landed";
    runSeconds(0.3);
    EXPECT_EQ(score(), 50);
    EXPECT_EQ(labelText("score"), "50");
    EXPECT_EQ(scene->getMovesLeft(), 148);
}

TEST_F(MatchingTest, EveryPlacementAndTapTurnTakesAMove) {
    offer(0, R"([{"a":0,"c":1}])");
    dropOnCell(0, 0);
    EXPECT_EQ(labelText("mode_value"), "149");
    // The colours differ and no line fills up, so the score stays 0 while the counter falls from
    // 150 to 146 over four moves.
    offer(1, R"([{"a":0,"c":2}])");
    dropOnCell(1, 8);
    EXPECT_EQ(labelText("mode_value"), "148");
    tap(worldOf(cell(4)));  // an empty cell turns too
    EXPECT_EQ(labelText("mode_value"), "147");
    runSeconds(0.2);
    tap(worldOf(cell(0)));
    EXPECT_EQ(labelText("mode_value"), "146");
    EXPECT_EQ(scene->getMovesLeft(), 146);
    EXPECT_EQ(score(), 0);
}

TEST_F(MatchingTest, TheGameOverCheckWaitsLongerAfterAMatch) {
    putSticks(0, R"([{"a":2,"c":3}])");
    putSticks(1, R"([{"a":2,"c":3}])");
    offer(0, R"([{"a":2,"c":3}])");
    dropOnCell(0, 2);
    EXPECT_TRUE(scene->isScheduled(GameScene::kCheckGameOverKey));
    // After a match the check is still pending at 1.4 s and has run by 1.55 s. The tap below
    // completes nothing, and its check runs between 0.45 and 0.55 s.
    runSeconds(1.4);
    EXPECT_TRUE(scene->isScheduled(GameScene::kCheckGameOverKey));
    runSeconds(0.15);
    EXPECT_FALSE(scene->isScheduled(GameScene::kCheckGameOverKey));

    tap(worldOf(cell(8)));
    runSeconds(0.45);
    EXPECT_TRUE(scene->isScheduled(GameScene::kCheckGameOverKey));
    runSeconds(0.1);
    EXPECT_FALSE(scene->isScheduled(GameScene::kCheckGameOverKey));
}

}  // namespace
