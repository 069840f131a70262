/*
 * Checks the conversion of hue, saturation and brightness to a colour against a table of known
 * results.
 */
#include <gtest/gtest.h>

#include "platform/ui/color.h"

namespace {

// For hue 0.5, saturation 0.5 and brightness 0.8, the weakest component is 0.8 * (1 - 0.5) = 0.4,
// and green and blue both reach 0.8. Alpha is compared with the 0.3 passed in, not with the table.
TEST(Color, FromHueSaturationAndBrightness) {
    struct Case {
        double h, s, b;
        ui::Color expected;
    } cases[] = {
        {0, 1, 1, {1, 0, 0, 1}},          // red
        {1.0 / 3, 1, 1, {0, 1, 0, 1}},    // green
        {2.0 / 3, 1, 1, {0, 0, 1, 1}},    // blue
        {0.5, 0.5, 0.8, {0.4, 0.8, 0.8, 1}},
        {16.0, 0.8, 1, {1, 0.2, 0.2, 1}},  // a hue past 1 wraps: red
        {-0.25, 1, 1, {0.5, 0, 1, 1}},     // and below 0: three quarters round
        {0.1, 2, 1.5, {1, 0.6, 0, 1}},     // saturation and brightness clamped
        {0.3, 0, 0.35, {0.35, 0.35, 0.35, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.b);
        ui::Color got = ui::Color::hsb(c.h, c.s, c.b, 0.3);
        EXPECT_NEAR(got.red, c.expected.red, 1e-12);
        EXPECT_NEAR(got.green, c.expected.green, 1e-12);
        EXPECT_NEAR(got.blue, c.expected.blue, 1e-12);
        EXPECT_EQ(got.alpha, 0.3);
    }
}

}  // namespace
