/*
 * Checks how pieces are dealt: how many sticks a roll gives, which colours may appear, and how the
 * colours already on the board pull new sticks towards themselves. The DealingRules tests call the
 * board model directly with a locally seeded generator. The DealingTest ones go through
 * SticksGroup::create, which takes a game mode instead of a ceiling and in endless mode follows
 * the XP in LevelManager, so the XP must be set before dealing. The share tests deal hundreds or
 * thousands of pieces and compare frequencies within a tolerance.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "BoardFixture.h"
#include "engine/Random.h"
#include "game/board/Stick.h"
#include "game/board/Dealing.h"
#include "game/board/SticksGroup.h"
#include "game/progress/LevelManager.h"

namespace {

/// Deals `pieces` pieces from the model and counts the colours of their sticks.
std::map<int, int> dealModelColors(const board::ColorCounts& census, int maxColor, int pieces, int* sticks = nullptr) {
    // A new generator with the same seed on each call, so two calls with equal arguments count the
    // same sticks.
    engine::RandomGenerator random(2024);
    std::map<int, int> colors;
    // The tests' shares are per stick, and a piece holds one to three of them, so the divisor is
    // counted here and not taken from `pieces`.
    int total = 0;
    for (int i = 0; i < pieces; ++i)
        for (int color : board::dealPiece(census, maxColor, random).presentColors()) ++colors[color], ++total;
    if (sticks) *sticks = total;
    return colors;
}

class DealingTest : public BoardFixture {
protected:
    /// Deals `pieces` pieces and counts the colours of their sticks.
    std::map<int, int> dealColors(const ColorCounts& census, int mode, int pieces, int* sticks = nullptr) {
        std::map<int, int> colors;
        int total = 0;
        for (int i = 0; i < pieces; ++i) {
            SticksGroup* piece = SticksGroup::create(census, {0, 0}, mode);
            EXPECT_NE(piece, nullptr);
            // EXPECT_NE only records the failure and goes on; without the break the next line
            // would dereference null.
            if (!piece) break;
            for (const auto& [angle, stick] : piece->getSticks()) ++colors[stick->getStickColor()], ++total;
            if (i % 500 == 499) stepFrame();  // lets the autorelease pool drain
        }
        if (sticks) *sticks = total;
        return colors;
    }
};

TEST(DealingRules, StickCountFollowsTheRoll) {
    // Both sides of each step: rolls 1 to 10 give one stick, 11 to 65 two and 66 to 100 three.
    // That is 10, 55 and 35 rolls in a hundred, the shares that the long run further down looks
    // for.
    const std::pair<int, int> cases[] = {{1, 1}, {10, 1}, {11, 2}, {65, 2}, {66, 3}, {100, 3}};
    for (auto [roll, n] : cases) EXPECT_EQ(board::stickCountForRoll(roll), n) << roll;
}

TEST(DealingRules, ColourCeilingGrowsWithEndlessXP) {
    struct Case {
        int mode, xp, max;
    };
    // `max` is the highest colour index and is itself allowed, so 3 means four colours. Endless
    // steps up just after 10, 50 and 150 XP; the other modes stay at 5 whatever the XP.
    const Case cases[] = {
        {kGameModeEndless, 0, 3},   {kGameModeEndless, 10, 3},  {kGameModeEndless, 11, 4},
        {kGameModeEndless, 50, 4},  {kGameModeEndless, 51, 5},  {kGameModeEndless, 150, 5},
        {kGameModeEndless, 151, 6}, {kGameModeMoves, 0, 5},     {kGameModeMoves, 1000, 5},
        {kGameModeTimed, 200, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(board::maxDealtColor(c.mode, c.xp), c.max) << c.mode << "/" << c.xp;
}

TEST(DealingRules, ColourTableSplitsFortyPercentByBoardShare) {
    // Entry -1 stands for a random colour and owns the first 60 rolls. Of the 7 sticks, colour 2
    // gets 4 × 40 / 7 = 22, which ends at 82. Colour 5 would get 17 and end at 99, so as the last
    // one it is stretched to 100 and no roll is left without an entry.
    const ColorTable table = board::buildColorTable({{2, 4}, {5, 3}});
    EXPECT_EQ(table.colors, (std::vector<int>{-1, 2, 5}));
    EXPECT_EQ(table.bounds, (std::vector<int>{60, 82, 100}));

    // A bound belongs to its own entry: roll 60 is still random and 61 is the first for colour 2.
    const std::pair<int, int> rolls[] = {{1, -1}, {60, -1}, {61, 2}, {82, 2}, {83, 5}, {100, 5}};
    for (auto [roll, color] : rolls) EXPECT_EQ(board::pickColor(table, roll), color) << roll;

    // With no sticks there is no total to divide by, and the random entry takes the whole range.
    const ColorTable empty = board::buildColorTable({});
    EXPECT_EQ(empty.colors, (std::vector<int>{-1}));
    EXPECT_EQ(empty.bounds, (std::vector<int>{100}));

    // 3 × 40 / 9 loses a third each time; the last colour takes what was lost.
    const ColorTable thirds = board::buildColorTable({{0, 3}, {1, 3}, {4, 3}});
    EXPECT_EQ(thirds.bounds, (std::vector<int>{60, 73, 86, 100}));
}

TEST(DealingRules, TheCensusTableIsInColourOrderWhateverTheMapsOrder) {
    // Seven colours of one stick each: 40 / 7 loses 5, which the last colour takes.
    ColorCounts forwards, backwards;
    // The two maps hold the same counts and differ only in the order of insertion. A table that
    // simply followed the map could differ between them, and then one roll would pick different
    // colours for equal boards.
    for (int c = 0; c <= 6; ++c) forwards.emplace(c, 1);
    for (int c = 6; c >= 0; --c) backwards.emplace(c, 1);
    for (const ColorCounts* census : {&forwards, &backwards}) {
        const ColorTable table = board::censusTable(*census);
        EXPECT_EQ(table.colors, (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(table.bounds, (std::vector<int>{60, 65, 70, 75, 80, 85, 90, 100}));
    }
}

TEST(DealingRules, StickCountsComeTenFiftyFiveThirtyFive) {
    constexpr int kPieces = 10000;
    engine::RandomGenerator random(99);
    std::map<int, int> bySize;
    std::set<int> slots;
    for (int i = 0; i < kPieces; ++i) {
        const board::Piece piece = board::dealPiece({}, 5, random);
        ++bySize[piece.count()];
        for (const board::Stick& stick : piece.sticks()) slots.insert(stick.slot);
    }
    // Checked before the lookups below, because operator[] adds a missing key and would make the
    // size look right.
    EXPECT_EQ(bySize.size(), 3u) << "never an empty or four-stick piece";
    EXPECT_NEAR(bySize[1] / double(kPieces), 0.10, 0.02);
    EXPECT_NEAR(bySize[2] / double(kPieces), 0.55, 0.02);
    EXPECT_NEAR(bySize[3] / double(kPieces), 0.35, 0.02);
    EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(DealingTest, RandomColoursStayUnderTheCeiling) {
    struct Case {
        int mode, xp, max;
    };
    const Case cases[] = {
        {kGameModeEndless, 10, 3}, {kGameModeEndless, 11, 4}, {kGameModeEndless, 151, 6},
        {kGameModeMoves, 500, 5},  {kGameModeTimed, 0, 5},
    };
    for (const Case& c : cases) {
        LevelManager::getInstance()->setCurGameXP(c.xp);
        const auto colors = dealColors({}, c.mode, 400);
        // begin() and rbegin() below may not be dereferenced on an empty map, hence ASSERT.
        ASSERT_FALSE(colors.empty());
        EXPECT_EQ(colors.begin()->first, 0) << c.mode << "/" << c.xp;
        EXPECT_EQ(colors.rbegin()->first, c.max) << c.mode << "/" << c.xp;
        EXPECT_EQ(colors.size(), static_cast<size_t>(c.max + 1)) << "every colour up to the ceiling is dealt";
    }
}

TEST(DealingRules, ABoardOfSixOrFewerSticksDoesNotSteerColours) {
    // Colour 6 is above the ceiling of 5, so only the census can deal it.
    const auto six = dealModelColors({{6, 6}}, 5, 600);
    // If six sticks did steer, about 40 % of the sticks would be colour 6, so not a single one in
    // 600 pieces means the census was ignored.
    EXPECT_EQ(six.count(6), 0u);

    int sticks = 0;
    const auto seven = dealModelColors({{6, 7}}, 5, 1500, &sticks);
    EXPECT_NEAR(seven.at(6) / double(sticks), 0.40, 0.03);
}

TEST(DealingRules, BoardColoursAreDealtInProportionToTheirShare) {
    int sticks = 0;
    const auto colors = dealModelColors({{2, 4}, {5, 3}}, 5, 4000, &sticks);
    // 60 % spread over 0..5, plus 22 % for colour 2 and 18 % for colour 5 (table 60, 82, 100).
    const std::map<int, double> expected{{0, 0.10}, {1, 0.10}, {2, 0.32}, {3, 0.10}, {4, 0.10}, {5, 0.28}};
    for (auto [color, share] : expected) EXPECT_NEAR(colors.at(color) / double(sticks), share, 0.02) << color;
    // at() adds no keys, so the size still shows whether a colour outside the table was dealt.
    EXPECT_EQ(colors.size(), expected.size());
}

TEST(DealingRules, TheMagicPieceIsOneMagicStickInAnySlot) {
    engine::RandomGenerator random(5);
    std::set<int> slots;
    for (int i = 0; i < 200; ++i) {
        const board::Piece piece = board::dealMagicPiece(random);
        ASSERT_TRUE(piece.isMagic());
        slots.insert(piece.sticks().front().slot);
    }
    EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3}));
}

TEST(DealingRules, TheCensusCountsPlainSticksOnly) {
    board::Board b;
    // A stick is given as colour, then slot. Colour 100 is the magic one and is left out, so cell
    // 0 adds one stick of colour 2 and cell 4 the second.
    b.cells[0].put({2, 0});
    b.cells[0].put({100, 1});
    b.cells[4].put({2, 3});
    b.cells[8].put({5, 2});
    EXPECT_EQ(board::countColors(b), (board::ColorCounts{{2, 2}, {5, 1}}));
}

TEST_F(DealingTest, TheSameSeedDealsTheSamePieces) {
    auto deal = [&] {
        // Seeds the shared generator that SticksGroup::create draws from. Without this the second
        // run would carry on where the first one stopped.
        engine::Random::seed(77);
        std::vector<std::map<int, int>> pieces;
        for (int i = 0; i < 20; ++i) {
            std::map<int, int> piece;
            // Nine sticks are above the limit of six, so the steered colours must repeat as well
            // as the random ones.
            for (const auto& [a, s] : SticksGroup::create({{1, 5}, {3, 4}}, {0, 0}, kGameModeEndless)->getSticks())
                piece[a] = s->getStickColor();
            pieces.push_back(piece);
        }
        return pieces;
    };
    EXPECT_EQ(deal(), deal());
}

}  // namespace
