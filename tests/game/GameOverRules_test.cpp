// The colour rules of the stuck-board test: what the cells of a line have in common, and whether
// the line could still be completed by turning.
#include <gtest/gtest.h>

#include "game/play/GameScene.h"

namespace {

using Lists = std::vector<std::vector<int>>;

TEST(CommonElementsTest, KeepsEntriesOfTheFirstListFoundInEveryOther) {
    struct Case {
        Lists lists;
        std::vector<int> common;
    };
    const Case cases[] = {
        {{{1, 2}, {2, 5}, {2}}, {2}},
        {{{4, 4}, {4}, {4}}, {4, 4}},  // repetitions of the first list remain
        {{{1, 2, 3}, {3, 2}, {2, 3}}, {2, 3}},  // the first list's order
        {{{1, 2}, {100}, {3}}, {}},
        {{{1}, {}, {1}}, {}},
        {{{}, {1}, {1}}, {}},
        {{{5, 1}, {1, 5}}, {5, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameScene::getCommonElements(c.lists), c.common) << testing::PrintToString(c.lists);
}

TEST(CommonColorsTest, ALineIsCompletableWhenItsPlainCellsShareAColour) {
    struct Case {
        Lists lists;
        bool completable;
    };
    const Case cases[] = {
        {{{1, 2}, {2, 5}, {2}}, true},
        {{{1, 2}, {100}, {3}}, false},   // without the magic cell, [1, 2] and [3] share nothing
        {{{1}, {100, 4}, {100}}, true},  // one plain cell left: magic stands in for the rest
        {{{4, 4}, {4}, {4}}, true},
        {{{100}, {100}, {100}}, true},
        {{{1, 100}, {2, 100}, {3}}, true},  // 100 is common to none, but only one cell is plain
        {{{1}, {2}, {3}}, false},
        {{{1, 3}, {3, 100}, {1}}, true},
        {{{0, 1}, {2, 3}, {4, 5}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameScene::containsCommonColors(c.lists), c.completable) << testing::PrintToString(c.lists);
}

}  // namespace
