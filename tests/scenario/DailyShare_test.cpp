// The line a player shares after today's game.
#include <gtest/gtest.h>

#include "app/desktop/DailyShare.h"

using app::desktop::dailyShareText;
using app::desktop::ordinalText;

namespace {

TEST(DailyShare, OrdinalsTakeTheirEnglishEndings) {
    const std::pair<int64_t, const char*> cases[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},
                                                     {11, "11th"},   {12, "12th"},   {13, "13th"},   {21, "21st"},
                                                     {22, "22nd"},   {37, "37th"},   {101, "101st"}, {111, "111th"},
                                                     {112, "112th"}, {213, "213th"}, {1002, "1002nd"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(ordinalText(n), text) << n;
}

TEST(DailyShare, TheLineNamesTheUtcDayTheScoreAndTheRank) {
    // 2027-01-02 00:00 UTC, and its last millisecond: one day, whatever the local zone.
    constexpr int64_t kJanuary2 = 1798848000000LL;
    EXPECT_EQ(dailyShareText(kJanuary2, 1240, 37, 812), "Tallowbrine, 2 January: 1240 points, 37th of 812");
    EXPECT_EQ(dailyShareText(kJanuary2 + 86399999, 1, 1, 1), "Tallowbrine, 2 January: 1 point, 1st of 1");
    EXPECT_EQ(dailyShareText(kJanuary2 - 1, 0, 2, 3), "Tallowbrine, 1 January: 0 points, 2nd of 3");
    // The last day of the year.
    EXPECT_EQ(dailyShareText(kJanuary2 - 2 * 86400000LL, 90, 12, 40), "Tallowbrine, 31 December: 90 points, 12th of 40");
}

}  // namespace
