// Clock texts of durations: padding, carries across units, fractions, long
// and bad counts.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/duration_text.h"

namespace {

TEST(PositionalDurationText, PadsEachUnitAndCarriesIntoTheNext) {
    struct Case {
        double seconds;
        const char* text;
    };
    // A fraction is cut, not rounded, so 59.99 stays at 59 and does not carry into the minutes.
    // Hours have no upper bound: 360000 / 3600 gives 100. Negative, NaN and infinite inputs all
    // give the zero text.
    const Case cases[] = {{0, "00:00:00"},       {1, "00:00:01"},       {59, "00:00:59"},     {59.99, "00:00:59"},
                          {60, "00:01:00"},      {3599, "00:59:59"},    {3600, "01:00:00"},   {3723, "01:02:03"},
                          {86399, "23:59:59"},   {360000, "100:00:00"}, {-5, "00:00:00"},     {std::nan(""), "00:00:00"},
                          {INFINITY, "00:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(foundation::positionalDurationText(c.seconds), c.text) << c.seconds;
}

}  // namespace
