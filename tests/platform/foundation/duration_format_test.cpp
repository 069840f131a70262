// Clock texts of durations: padding, carries across units, long and bad counts.
#include <gtest/gtest.h>

#include "platform/foundation/duration_format.h"

namespace {

TEST(PositionalDuration, PadsEachUnitAndCarriesIntoTheNext) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    const Case cases[] = {{0, "00:00:00"},       {1, "00:00:01"},       {59, "00:00:59"},  {60, "00:01:00"},
                          {3599, "00:59:59"},    {3600, "01:00:00"},    {3723, "01:02:03"}, {86399, "23:59:59"},
                          {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(foundation::positionalDuration(c.seconds), c.text) << c.seconds;
}

}  // namespace
