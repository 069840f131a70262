/*
 * Checks the number lists behind the rulers and the texts made from them, without any view. One
 * table runs the list builder over ranges, steps and rules and compares the length, both ends and
 * sometimes one inner row. Further tables cover ranges that must give an empty list and floats
 * that must survive being printed and read back. Most comparisons are exact, so an entry has to be
 * the very float that its decimal text denotes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pickers/ruler_values.h"

namespace {

using quorin::ValueRule;

TEST(RulerValues, ListsOfEveryRuleAndRange) {
    struct Case {
        const char* what;
        float min, max, step;
        ValueRule rule;
        const char* format;  // null: computed values kept
        std::size_t count;
        int stepNum;
        float first, last;
        int row;           // a row to check, -1 for none
        const char* text;  // that row's entry printed with "%.2f" (zoom) or compared as a float below
        float value;
    };
    // Fills the value column of cases that compare no float. NaN equals nothing, so a case that
    // used it by mistake would fail.
    const float nan = std::nanf("");
    // The rules differ at the two ends. From -8 to 8, fromMinimum with step 0.05 starts on -8 and
    // gives 16 / 0.05 + 1 = 321 entries, row 165 being -8 + 8.25 = 0.25. The rule aboveMinimum
    // with step 0.1 starts one step later and ends one step past the maximum, at 8.1. With
    // aboveMinimumWithinRange, 32 to 3040 by 100 runs from 132 to 3032, because 3132 would pass
    // the maximum.
    const std::vector<Case> cases = {
        {"exposure set-up", -8, 8, 0.1f, ValueRule::aboveMinimum, "%.3f", 161, 161, -7.9f, 8.1f, 79, nullptr, 0.0f},
        {"exposure range", -8, 8, 0.05f, ValueRule::fromMinimum, "%.3f", 321, 321, -8, 8, 165, nullptr, 0.25f},
        {"exposure zero", -8, 8, 0.05f, ValueRule::fromMinimum, "%.3f", 321, 321, -8, 8, 160, nullptr, 0.0f},
        {"ISO set-up", 5, 10.99f, 0.1f, ValueRule::aboveMinimum, "%.2f", 60, 60, 5.1f, 11.0f, -1, nullptr, nan},
        {"ISO grid", 5, 10.99f, 0.05f, ValueRule::aboveMinimumWithinRange, "%.2f", 119, 119, 5.05f, 10.95f, -1, nullptr, nan},
        {"ISO device", 32, 3040, 100, ValueRule::aboveMinimumWithinRange, "%.2f", 30, 30, 132, 3032, 1, nullptr, 232},
        {"shutter set-up", 0, 2, 0.0001f, ValueRule::aboveMinimum, "%.4f", 20001, 20001, 0.0001f, 2.0001f, -1, nullptr, nan},
        {"shutter grid", 0, 2, 0.05f, ValueRule::aboveMinimumWithinRange, "%.4f", 40, 40, 0.05f, 2.0f, -1, nullptr, nan},
        {"shutter hundredths", 0, 1, 0.01f, ValueRule::aboveMinimumWithinRange, "%.4f", 100, 100, 0.01f, 1.0f, 49, nullptr, 0.5f},
        {"unit within", 0, 1, 0.05f, ValueRule::aboveMinimumWithinRange, "%.4f", 20, 20, 0.05f, 1.0f, -1, nullptr, nan},
        {"torch haptics set-up", 0, 1, 0.05f, ValueRule::aboveMinimum, "%.4f", 21, 21, 0.05f, 1.05f, -1, nullptr, nan},
        {"torch zoom rate", 0.1f, 100, 0.1f, ValueRule::aboveMinimum, "%.4f", 1000, 1000, 0.2f, 100.1f, -1, nullptr, nan},
        {"torch zoom grid", 0.1f, 100, 0.05f, ValueRule::aboveMinimumWithinRange, "%.4f", 1998, 1998, 0.15f, 100.0f, 17, nullptr, 1.0f},
        {"kelvin", 2000, 18000, 200, ValueRule::aboveMinimum, "%.2f", 81, 81, 2200, 18200, -1, nullptr, nan},
        {"tint", -150, 150, 1, ValueRule::aboveMinimum, "%.2f", 301, 301, -149, 151, 149, nullptr, 0.0f},
        {"zoom", 1, 100, 0.01f, ValueRule::fromMinimum, nullptr, 9901, 9901, 1, 0.01f * 9900.0f + 1.0f, 507, "6.07", nan},
        {"focus raw", 0.1f, 1, 0.0001f, ValueRule::fromMinimum, nullptr, 9001, 9001, 0.1f, 0.0001f * 9000.0f + 0.1f, -1, nullptr, nan},
        {"focus grid", 0.1f, 1, 0.01f, ValueRule::fromMinimum, "%.2f", 91, 91, 0.1f, 1.0f, 15, nullptr, 0.25f},
        {"degrees", 0, 360, 1, ValueRule::fromMinimum, "%.2f", 361, 361, 0, 360, 90, nullptr, 90},
        {"brightness", 0.1f, 1, 0.01f, ValueRule::fromMinimum, "%.2f", 91, 91, 0.1f, 1.0f, -1, nullptr, nan},
        {"no bias range", 2, 2, 0.05f, ValueRule::fromMinimum, "%.3f", 1, 1, 2, 2, -1, nullptr, nan},
    };
    for (const auto& c : cases) {
        auto list = quorin::fillValues(c.min, c.max, c.step, c.rule,
                                       c.format ? std::optional<std::string>(c.format) : std::nullopt);
        // A wrong length ends the test here, before the ends and the inner row are read from a
        // list that may be too short.
        ASSERT_EQ(list.values.size(), c.count) << c.what;
        EXPECT_EQ(list.stepNum, c.stepNum) << c.what;
        EXPECT_EQ(list.values.front(), c.first) << c.what;
        EXPECT_EQ(list.values.back(), c.last) << c.what;
        if (c.row < 0) continue;
        if (c.text)
            EXPECT_EQ(quorin::formatValue("%.2f", list.values[c.row]), c.text) << c.what;
        else
            EXPECT_EQ(list.values[c.row], c.value) << c.what;
    }
}

TEST(RulerValues, RangesWithoutASoundCountGiveNoEntries) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float min, max, step;
    };
    // In turn: a zero step, a negative step, a maximum below the minimum, an infinite range, a NaN
    // step, and a range asking for about 1e12 entries, more than a 32-bit int can count. Equal
    // ends are still valid and give one entry, as the "no bias range" case above shows.
    for (auto c : std::vector<Case>{{0, 1, 0}, {0, 1, -0.1f}, {1, 0, 0.1f}, {0, inf, 1}, {0, 1, NAN}, {0, 1e9f, 1e-3f}}) {
        auto list = quorin::fillValues(c.min, c.max, c.step, ValueRule::fromMinimum, "%.2f");
        EXPECT_TRUE(list.values.empty()) << c.min << " " << c.max << " " << c.step;
        EXPECT_EQ(list.stepNum, 0);
    }
}

TEST(RulerValues, TickTextsReadBackWithAtLeastOneDecimal) {
    struct Case {
        float value;
        const char* text;
    };
    for (auto c : std::vector<Case>{{-8, "-8.0"}, {0.05f, "0.05"}, {132, "132.0"}, {0, "0.0"}, {-7.95f, "-7.95"},
                                    {-0.05f, "-0.05"}, {0.0001f, "0.0001"}, {2.0001f, "2.0001"}, {18200, "18200.0"}}) {
        EXPECT_EQ(quorin::shortestText(c.value), c.text);
        // The text may be short but must not lose anything: parsing it has to return the same
        // float, bit for bit in value.
        EXPECT_EQ(std::strtof(quorin::shortestText(c.value).c_str(), nullptr), c.value);
    }
    EXPECT_EQ(quorin::formatValue("%.3f", -7.95f), "-7.950");
    EXPECT_EQ(quorin::formatValue("%.2f", 2200), "2200.00");
    // The product is printed as "0.30" and parsed again, which gives the float nearest to 0.3.
    EXPECT_EQ(quorin::roundThroughFormat("%.2f", 0.1f * 3), 0.3f);
}

}  // namespace
