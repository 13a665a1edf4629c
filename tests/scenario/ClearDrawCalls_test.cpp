// A clear's bursts, trails and rings draw in few calls: they share the atlas with the cells they
// fly over, and one blend for both kinds, so they join the cells' batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "PlayFixture.h"
#include "support/FourLineBoard.h"
#include "engine/Renderer.h"

namespace {

constexpr size_t kBudget = 10;

class ClearDrawCalls : public PlayFixture {
protected:
    size_t drawCalls() const { return engine::Director::getInstance()->getRenderer()->getDrawCalls(); }
    bool boardEmpty() const {
        for (int k = 0; k < 9; ++k)
            if (!cell(k)->isEmpty()) return false;
        return true;
    }
};

// Both ways sprites are submitted: whole frames (SDL's renderers) and visible boxes (GL), whose
// smaller boxes join batches differently.
TEST_F(ClearDrawCalls, AFourLinePlacementStaysWithinBudgetAtEveryFrame) {
    for (const bool boxes : {false, true}) {
        SCOPED_TRACE(boxes ? "visible boxes" : "whole frames");
        startGame(kGameModeEndless);
        engine::Director::getInstance()->getRenderer()->setDrawsVisibleBoxes(boxes);
        std::vector<std::string> board = testsupport::kFourLineCells;
        board[4] = R"([{"a":3,"c":0}])";  // the piece brings the other three
        putBoard(board);
        offer(0, R"([{"a":0,"c":1},{"a":1,"c":3},{"a":2,"c":2}])");
        runSeconds(0.8);
        dropOnCell(0, 4);
        ASSERT_TRUE(boardEmpty()) << "the placement did not clear the four lines";
        size_t worst = 0;
        int worstFrame = 0;
        for (int frame = 1; frame <= 120; ++frame) {
            stepFrame();
            if (drawCalls() > worst) {
                worst = drawCalls();
                worstFrame = frame;
            }
        }
        std::cout << (boxes ? "visible boxes" : "whole frames") << ": worst frame " << worst << " draw calls\n";
        EXPECT_LE(worst, kBudget) << "at frame " << worstFrame << " after the placement";
    }
}

// Clears that overlap, as when the player keeps clearing: every line's effects of earlier clears
// still fly while the next ones start.
TEST_F(ClearDrawCalls, OverlappingFourLineClearsStayWithinBudget) {
    for (const int perSecond : {5, 10})
    for (const bool boxes : {false, true}) {
        SCOPED_TRACE(std::to_string(perSecond) + " clears a second, " + (boxes ? "visible boxes" : "whole frames"));
        startGame(kGameModeEndless);
        engine::Director::getInstance()->getRenderer()->setDrawsVisibleBoxes(boxes);
        size_t worst = 0;
        const int every = 60 / perSecond;
        for (int frame = 0; frame < 180; ++frame) {
            if (frame % every == 0 && frame < 120) {
                putBoard(testsupport::kFourLineCells);
                for (const testsupport::BoardLine& line : testsupport::kFourLines) scene->handleSticksMatched(line.cells, line.angle);
                ASSERT_TRUE(boardEmpty());
            }
            stepFrame();
            worst = std::max(worst, drawCalls());
        }
        std::cout << perSecond << " clears a second, " << (boxes ? "visible boxes" : "whole frames") << ": worst frame "
                  << worst << " draw calls\n";
        EXPECT_LE(worst, kBudget);
    }
}

}  // namespace
