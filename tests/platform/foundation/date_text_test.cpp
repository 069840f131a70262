// Dates with a pattern: the language's month names, the zone asked for, and
// the calendar year (yy) apart from the week-based one (YY).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/date_text.h"

namespace {

constexpr const char* pattern = "dd MMM yy, hh:mm a";

TEST(DateText, WritesThePatternInTheLanguageAndZone) {
    // 1700000000000 ms: 2023-11-14 22:13:20 UTC.
    EXPECT_EQ(foundation::dateText(1.7e9, pattern, "en", "UTC"), "14 Nov 23, 10:13 PM");
    EXPECT_EQ(foundation::dateText(1.7e9, pattern, "en", "Asia/Tokyo"), "15 Nov 23, 07:13 AM");
    EXPECT_EQ(foundation::dateText(1.7e9, "dd MMMM yy", "de", "UTC"), "14 November 23");
    EXPECT_EQ(foundation::dateText(1.7e9, "dd MMMM yy", "fr", "UTC"), "14 novembre 23");
}

TEST(DateText, TheCalendarYearIsNotTheWeekBasedOne) {
    // 2024-12-30 12:00 UTC falls in the first week of 2025.
    const double lateDecember = 1735560000;
    EXPECT_EQ(foundation::dateText(lateDecember, "yy", "en", "UTC"), "24");
    EXPECT_EQ(foundation::dateText(lateDecember, "YY", "en", "UTC"), "25");
}

TEST(DateText, NonFiniteDateGivesEmptyText) {
    EXPECT_EQ(foundation::dateText(std::nan(""), pattern, "en", "UTC"), "");
}

}  // namespace
