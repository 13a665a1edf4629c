/*
 * Builds the English texts for sharing a daily result: the ordinal, the line with its UTC date,
 * and the wording for each outcome.
 */
#include "app/desktop/DailyShare.h"

#include <array>
#include <ctime>

namespace app::desktop {

std::string ordinalText(int64_t n) {
    // The teens are told by the last two digits: 111 leaves 11 and keeps "th", while 121 leaves 21
    // and gets "st" from its last digit.
    const int64_t lastTwo = n % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    return std::to_string(n) + suffix;
}

std::string dailyShareText(int64_t dayMs, int score, int64_t rank, int64_t entries) {
    static constexpr std::array<const char*, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                                         "July",    "August",   "September", "October", "November", "December"};
    const std::time_t seconds = static_cast<std::time_t>(dayMs / 1000);
    std::tm day{};
    // UTC, not local time, so players in different time zones get the same date for the same day.
    gmtime_r(&seconds, &day);
    // tm_mon counts from 0, so it indexes the month names directly.
    return "Tallowbrine, " + std::to_string(day.tm_mday) + " " + kMonths[static_cast<size_t>(day.tm_mon)] + ": " +
           std::to_string(score) + (score == 1 ? " point, " : " points, ") + ordinalText(rank) + " of " +
           std::to_string(entries);
}

std::string shareOutcomeText(ShareOutcome outcome) {
    switch (outcome) {
    case ShareOutcome::Shared: return "Shared";
    case ShareOutcome::Copied: return "Copied";
    case ShareOutcome::Cancelled: return "Not shared";
    // Leaves the switch for the return below, which also answers a value outside the enum.
    case ShareOutcome::Failed: break;
    }
    return "Not copied";
}

}  // namespace app::desktop
