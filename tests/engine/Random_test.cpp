/*
 * Checks the random module for repeatable seeds, exact values from seed 1234, range bounds and the
 * answer to bad ranges. The static Random calls share one generator, so tests that compare values
 * seed it first, and the order of draws after that is part of what they expect. RandomGenerator
 * objects carry their own state and show the raw numbers behind the static results. The fixture
 * reseeds before each test and collects the module names that get logged, which is how the range
 * tests tell a legal request from a rejected one.
 */
#include "engine/Log.h"
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <numeric>
#include <set>

using engine::Random;

namespace {

struct Draws {
    std::vector<int> ints;
    std::vector<float> reals;
    std::vector<int> shuffled;
    bool operator==(const Draws&) const = default;
};

// Each step uses up numbers of the shared generator, so changing the length or order of a loop
// changes the values drawn after it.
Draws drawAfterSeed(uint32_t seed) {
    Random::seed(seed);
    Draws d;
    for (int i = 0; i < 20; ++i) d.ints.push_back(Random::randomInt(0, 6));
    for (int i = 0; i < 20; ++i) d.reals.push_back(Random::randomReal(-1.0f, 1.0f));
    d.shuffled.resize(9);
    std::iota(d.shuffled.begin(), d.shuffled.end(), 0);
    Random::shuffle(d.shuffled.begin(), d.shuffled.end());
    return d;
}

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::seed(1234);
        engine::setLogSink([this](engine::LogLevel, const std::string& module, const std::string&) {
            loggedModules.push_back(module);
        });
    }
    // The sink holds this fixture's address, so it has to go before the fixture is destroyed at
    // the end of the test.
    void TearDown() override { engine::setLogSink(nullptr); }
    std::vector<std::string> loggedModules;
};

TEST_F(RandomTest, TheSameSeedGivesTheSameDrawsAndShuffles) {
    for (uint32_t seed : {0u, 1u, 1234u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        const Draws first = drawAfterSeed(seed);
        EXPECT_EQ(drawAfterSeed(seed), first);
        std::vector<int> sorted = first.shuffled;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "a shuffle is a permutation";
    }
    EXPECT_NE(drawAfterSeed(1), drawAfterSeed(2));
}

// Worked out apart from this code, from the twister's definition alone: a seed must deal the same
// game whatever standard library the program was built with.
TEST_F(RandomTest, ASeedGivesTheSameSequencesOnEveryBuild) {
    using engine::RandomGenerator;
    RandomGenerator raw(1234);
    for (uint32_t expected : {822569775u, 2137449171u, 2671936806u, 3512589365u, 1880026316u, 2629000564u})
        EXPECT_EQ(raw.next(), expected);

    struct IntCase {
        int lo, hi;
        std::vector<int> expected;
    };
    // The results follow lo + raw * span / 2^32, rounded down. The first raw draw, 822569775,
    // gives 1.34 for a span of 7 and so 1; for a span of 100 it gives 19.15 and so 1 + 19 = 20.
    // The full int range just shifts the raw draw: 822569775 - 2147483648 = -1324913873.
    const IntCase intCases[] = {
        {0, 6, {1, 3, 4, 5, 3, 4, 5, 5, 5, 6, 1, 1}},
        {1, 100, {20, 50, 63, 82, 44, 62, 79, 78, 78, 87, 28, 16}},
        {INT_MIN, INT_MAX, {-1324913873, -10034477, 524453158}},
    };
    for (const IntCase& c : intCases) {
        SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << "]");
        Random::seed(1234);
        std::vector<int> drawn;
        for (size_t i = 0; i < c.expected.size(); ++i) drawn.push_back(Random::randomInt(c.lo, c.hi));
        EXPECT_EQ(drawn, c.expected);
    }

    // A bound this close to 2^32 rejects about a third of the draws: eight raw draws give these six.
    RandomGenerator wide(1234);
    std::vector<uint32_t> below;
    // The third and fourth raw draws are rejected: the third value here, 1313183211, is the fifth
    // raw draw, 1880026316, scaled by 3000000000 / 2^32.
    for (int i = 0; i < 6; ++i) below.push_back(wide.below(3000000000u));
    EXPECT_EQ(below, (std::vector<uint32_t>{574558350u, 1492990998u, 1313183211u, 1836335680u, 2356075750u,
                                            2314079756u}));
    EXPECT_EQ(wide.next(), 3349970575u) << "the ninth raw draw comes next";

    Random::seed(1234);
    std::vector<float> reals;
    for (int i = 0; i < 6; ++i) reals.push_back(Random::randomReal(-1.0f, 1.0f));
    EXPECT_EQ(reals, (std::vector<float>{-0.616961122f, -0.00467266748f, 0.24421753f, 0.635676861f, -0.124544524f,
                                         0.224223793f}));

    Random::seed(1234);
    std::vector<int> order(10);
    std::iota(order.begin(), order.end(), 0);
    Random::shuffle(order.begin(), order.end());
    // The order fits a walk from the last slot down that swaps slot i with a draw from [0, i]. The
    // first raw draw scaled to 10 gives 1, so 9 and 1 trade places; the second scaled to 9 gives
    // 4, which puts 4 into slot 8.
    EXPECT_EQ(order, (std::vector<int>{0, 9, 6, 7, 3, 2, 5, 8, 4, 1}));
}

TEST_F(RandomTest, RandomIntStaysInsideAndReachesBothEndsOfItsClosedRange) {
    const std::pair<int, int> ranges[] = {{0, 0}, {0, 1}, {-3, 3}, {1, 6}, {INT_MIN, INT_MIN + 1},
                                          {INT_MAX - 2, INT_MAX}};
    for (const auto& [lo, hi] : ranges) {
        SCOPED_TRACE(testing::Message() << "[" << lo << ", " << hi << "]");
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::randomInt(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seen.insert(v);
        }
        EXPECT_TRUE(seen.count(lo));
        EXPECT_TRUE(seen.count(hi));
    }
    EXPECT_TRUE(loggedModules.empty());
}

// Ranges one or two floats wide are where lo + u * (hi - lo) rounds up to hi.
TEST_F(RandomTest, RandomRealNeverReturnsTheUpperBound) {
    // No float lies between 16777216 and 16777218, so the low bound is the one legal answer there.
    // In the last range hi - lo overflows a float to infinity, which is why the result is also
    // checked to be finite.
    const std::pair<float, float> ranges[] = {
        {0.0f, 1.0f},
        {1.0f, std::nextafter(1.0f, 2.0f)},
        {16777216.0f, 16777218.0f},
        {-1.0f, std::nextafter(-1.0f, 0.0f)},
        {-FLT_MAX, FLT_MAX},
    };
    for (const auto& [lo, hi] : ranges) {
        SCOPED_TRACE(testing::Message() << "[" << lo << ", " << hi << ")");
        for (int i = 0; i < 5000; ++i) {
            const float v = Random::randomReal(lo, hi);
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, lo);
            ASSERT_LT(v, hi);
        }
    }
}

TEST_F(RandomTest, EmptyOrInvalidRangesAnswerTheLowBound) {
    struct Case {
        float lo, hi;
        bool logs;
    };
    const Case cases[] = {
        {2.5f, 2.5f, false},  // an empty half-open range is a legal degenerate request
        {3.0f, 1.0f, true},
        {NAN, 1.0f, true},
        {0.0f, INFINITY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ", " << c.hi);
        loggedModules.clear();
        const float v = Random::randomReal(c.lo, c.hi);
        // NaN differs from itself, so a NaN low bound that is handed back needs the isnan test.
        EXPECT_TRUE(v == c.lo || (std::isnan(v) && std::isnan(c.lo)));
        EXPECT_EQ(loggedModules, c.logs ? std::vector<std::string>{"random"} : std::vector<std::string>{});
    }
    loggedModules.clear();
    EXPECT_EQ(Random::randomInt(5, 4), 5);
    EXPECT_EQ(loggedModules, std::vector<std::string>{"random"});
}

}  // namespace
