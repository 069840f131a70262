/*
 * Converts lights to channel gains and back, checking that temperature and tint survive a round
 * trip, that warm, cool and magenta lights push the gains the right way, and that a zero gain
 * yields no temperature.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/capture/white_balance.h"

namespace {

using capture::TemperatureAndTint;

TEST(WhiteBalance, TemperatureAndTintSurviveTheRoundTripThroughGains) {
    for (float temperature : {2500.0f, 3200.0f, 5000.0f, 6500.0f, 9000.0f}) {
        for (float tint : {-50.0f, 0.0f, 40.0f}) {
            auto gains = capture::gainsForTemperatureAndTint({temperature, tint});
            EXPECT_GE(std::min({gains.red, gains.green, gains.blue}), 1.0f);
            auto back = capture::temperatureAndTintForGains(gains);
            // The tolerance grows with the temperature, 7.5 at 2500 and 27 at 9000, while tint,
            // whose range includes 0, gets a fixed 0.5.
            EXPECT_NEAR(back.temperature, temperature, temperature * 0.003) << temperature << " " << tint;
            EXPECT_NEAR(back.tint, tint, 0.5) << temperature << " " << tint;
        }
    }
}

TEST(WhiteBalance, WarmLightsNeedBlueGainAndCoolLightsNeedRedGain) {
    auto warm = capture::gainsForTemperatureAndTint({3000, 0});
    auto cool = capture::gainsForTemperatureAndTint({9000, 0});
    for (auto g : {warm, cool}) EXPECT_FLOAT_EQ(std::min({g.red, g.green, g.blue}), 1.0f);
    EXPECT_GT(warm.blue, 2.0f);
    EXPECT_GT(warm.blue, warm.red);
    EXPECT_GT(cool.red, cool.blue);
    // Over the usual lights green is the strongest channel: its gain is 1.
    EXPECT_FLOAT_EQ(warm.green, 1.0f);
    // Tint moves green against magenta: a magenta light needs more green gain.
    auto magenta = capture::gainsForTemperatureAndTint({5000, 60});
    auto plain = capture::gainsForTemperatureAndTint({5000, 0});
    // Dividing by red cancels any scale common to a light's three gains, so the two lights compare
    // by colour alone.
    EXPECT_GT(magenta.green / magenta.red, plain.green / plain.red);
}

TEST(WhiteBalance, GainsAtOrBelowZeroHaveNoTemperature) {
    auto t = capture::temperatureAndTintForGains({0, 1, 1});
    // Zero in both fields is the answer for unusable gains, even when just one of the three is
    // zero.
    EXPECT_EQ(t.temperature, 0);
    EXPECT_EQ(t.tint, 0);
}

}  // namespace
