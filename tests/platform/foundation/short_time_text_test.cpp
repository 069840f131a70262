// Short time-of-day texts: each language's own convention, the zone asked
// for, and dates ICU cannot take.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/short_time_text.h"

namespace {

// 2023-11-14 22:13:20 UTC.
constexpr double evening = 1.7e9;

TEST(ShortTimeText, FollowsTheLanguagesConvention) {
    struct Case {
        const char* language;
        const char* text;
    };
    const Case cases[] = {{"de", "22:13"},
                          {"en", "10:13\u202fPM"},
                          {"ja", "22:13"},
                          {"ko", "오후 10:13"},
                          {"fr", "22:13"},
                          {"pt-BR", "22:13"}};
    for (const auto& c : cases) EXPECT_EQ(foundation::shortTimeText(evening, c.language, "UTC"), c.text) << c.language;
}

TEST(ShortTimeText, ShowsTheZonesTimeAndNoDate) {
    // Berlin is an hour ahead of UTC in November: the day changes, the text
    // carries no date.
    EXPECT_EQ(foundation::shortTimeText(evening + 2 * 3600, "de", "Europe/Berlin"), "01:13");
    EXPECT_EQ(foundation::shortTimeText(0, "de", "UTC"), "00:00");
}

TEST(ShortTimeText, NonFiniteDateGivesEmptyText) {
    EXPECT_EQ(foundation::shortTimeText(std::nan(""), "en", "UTC"), "");
    EXPECT_EQ(foundation::shortTimeText(INFINITY, "en", "UTC"), "");
}

}  // namespace
