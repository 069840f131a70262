/*
 * Checks the level meter views at two depths. A single bar is driven by hand: the tests set its
 * level and peak, call updateLEDs and compare LED colours. The stereo view is driven through a
 * provider: startMetering makes both bars poll it as the manual clock advances, and the levels
 * reach the LEDs from there. The last test samples rendered pixels, so it also covers drawing and
 * not just the stored colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera_panels/stereo_level_meter_view.h"
#include "platform/dispatch/clock.h"
#include "platform/imageio/image.h"
#include "platform/ui/renderer.h"

namespace {

using quorin::LevelMeterView;
using quorin::StereoChannelLevels;
using quorin::StereoLevelMeterView;

const ui::Color green(0, 1, 0, 1), yellow(1, 1, 0, 1), red(1, 0, 0, 1);

// Answers fixed levels and counts the polls.
struct FixedLevels : ui::Object, quorin::StereoLevelsProvider {
    StereoChannelLevels values;
    int polls = 0;
    StereoChannelLevels levels() override {
        ++polls;
        return values;
    }
};

class LevelMeter : public testing::Test {
protected:
    std::shared_ptr<LevelMeterView> meter = std::make_shared<LevelMeterView>(ui::Rect(0, 0, 240, 10));
    ui::Color shown(int i) const { return *meter->leds[static_cast<std::size_t>(i)]->backgroundColor(); }
    // Not passed to the views, yet advancing it is what runs their polling, so the tests need no
    // real waiting.
    dispatch::ManualClock clock;
};

TEST_F(LevelMeter, TwentyFourLedsAcrossTheBarInThreeColourBands) {
    ASSERT_EQ(meter->leds.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(meter->leds[std::size_t(i)]->frame(), ui::Rect(10.0 * i, 0, 10, 10)) << i;
        EXPECT_EQ(shown(i), meter->ledBackgroundColor) << "dark at creation";
        // LEDs 0 to 10 are green, 11 to 18 yellow and 19 to 23 red.
        ui::Color band = i <= 10 ? green : i <= 18 ? yellow : red;
        EXPECT_EQ(meter->bandColorOfLED(i), band) << i;
    }
    // A new size lays the LEDs out again over the whole bar.
    meter->setFrame(ui::Rect(0, 0, 48, 6));
    meter->layoutIfNeeded();
    ASSERT_EQ(meter->leds.size(), 24u);
    // 48 points over 24 LEDs gives 2 points each, so LED 23 starts at 46 and takes the new height
    // of 6.
    EXPECT_EQ(meter->leds[23]->frame(), ui::Rect(46, 0, 2, 6));
    // Still 24 layers: a layout that added new LEDs without removing the old ones would show 48
    // here.
    EXPECT_EQ(meter->layer().sublayers().size(), 24u);
}

TEST_F(LevelMeter, LevelsLightLedsUpToTheLevel) {
    struct Case {
        double level, peak;
        int lastFull;        // LEDs 0 ... lastFull fully lit
        int partial;         // an LED lit partly, -1 for none
        double partialAlpha;
        int peakLed;         // -1 for none
    };
    // The lit length is level times 24. For 0.52 that is 12.48: LEDs 0 to 11 are full and LED 12
    // gets alpha 0.48. A peak of 0.75 gives 18, which lights LED 18 alone, beyond the level.
    const Case cases[] = {
        {0.5, 0, 11, -1, 0, -1},
        {0.52, 0, 11, 12, 0.48, -1},
        {0.0, 0, -1, -1, 0, -1},
        {1.0, 1.0, 23, -1, 0, -1},  // peak 1.0 names LED 24: no separate peak LED
        {0.1, 0.75, 1, 2, 0.4, 18},
        {1.7, 0, 23, -1, 0, -1},    // beyond the bar: nothing more to light
        {-0.3, 0, -1, -1, 0, -1},
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), -1, -1, 0, -1},
        {0, std::numeric_limits<double>::infinity(), -1, -1, 0, -1},
    };
    // One meter serves all cases, so each update must also darken what the case before it lit, as
    // when 0.0 follows 0.52.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " peak " << c.peak);
        meter->level = c.level;
        meter->peakLevel = c.peak;
        meter->updateLEDs();
        // An index of 24 or more lies past the last LED and counts as no peak LED.
        EXPECT_EQ(meter->peakLEDIndex() < 24 ? meter->peakLEDIndex() : -1, c.peakLed);
        for (int i = 0; i < 24; ++i) {
            ui::Color band = meter->bandColorOfLED(i);
            if (i <= c.lastFull || i == c.peakLed) {
                EXPECT_EQ(shown(i), band) << i;
            }
            else if (i == c.partial) {
                // A partly lit LED keeps its band's colour and differs in alpha only, so alpha is
                // levelled here and checked separately.
                EXPECT_EQ(shown(i).withAlpha(1), band) << i;
                EXPECT_NEAR(shown(i).alpha, c.partialAlpha, 1e-9) << i;
            } else
                EXPECT_EQ(shown(i), meter->ledBackgroundColor) << i;
        }
    }
}

TEST_F(LevelMeter, PollsFifteenTimesASecondUntilStoppedThenGoesDark) {
    auto stereo = std::make_shared<StereoLevelMeterView>(ui::Rect(0, 0, 240, 21));
    stereo->layoutIfNeeded();
    FixedLevels provider;
    // 0.5 and 0.25 are exact in float, so the comparisons with double levels below hold without a
    // tolerance.
    provider.values.left = {0.5f, 0};
    provider.values.right = {0.25f, 0};

    // Without a provider the bars stay dark.
    stereo->startMetering();
    clock.advance(1.0);
    EXPECT_EQ(*stereo->leftChannelMeter->leds[0]->backgroundColor(), stereo->leftChannelMeter->ledBackgroundColor);
    stereo->stopMetering();

    stereo->setLevelProvider(&provider);
    EXPECT_EQ(stereo->leftChannelMeter->levelProvider.get(), &provider);
    EXPECT_EQ(stereo->rightChannelMeter->levelProvider.get(), &provider);
    stereo->startMetering();
    clock.advance(1.0);
    // Each bar polls for itself, so one second costs 2 × 15 calls.
    EXPECT_EQ(provider.polls, 30) << "15 polls a second for each of the two bars";
    EXPECT_DOUBLE_EQ(stereo->leftChannelMeter->level, 0.5);
    EXPECT_DOUBLE_EQ(stereo->rightChannelMeter->level, 0.25);
    // 0.5 × 24 = 12 makes LED 11 the last one lit, the first of the yellow band; on the right 0.25
    // × 24 = 6 ends at LED 5.
    EXPECT_EQ(*stereo->leftChannelMeter->leds[11]->backgroundColor(), yellow);
    EXPECT_EQ(*stereo->rightChannelMeter->leds[5]->backgroundColor(), green);
    EXPECT_EQ(*stereo->rightChannelMeter->leds[6]->backgroundColor(), stereo->rightChannelMeter->ledBackgroundColor);

    stereo->stopMetering();
    const int polled = provider.polls;
    clock.advance(1.0);
    EXPECT_EQ(provider.polls, polled);
    for (auto* bar : {stereo->leftChannelMeter.get(), stereo->rightChannelMeter.get()}) {
        EXPECT_FALSE(bar->isMetering());
        EXPECT_EQ(bar->level, 0);
        for (const auto& led : bar->leds) EXPECT_EQ(*led->backgroundColor(), bar->ledBackgroundColor);
    }

    // Stopping a bar that does not poll leaves its level alone.
    stereo->leftChannelMeter->level = 0.3;
    stereo->stopMetering();
    EXPECT_DOUBLE_EQ(stereo->leftChannelMeter->level, 0.3);

    // A provider that has gone away is not read: the bars it lit go dark
    // and stay so while the meter polls.
    {
        // The view does not own its provider: this one dies at the end of the block, after which
        // both levelProvider reads give null.
        auto gone = std::make_unique<FixedLevels>();
        gone->values.left = {0.75f, 0};
        stereo->setLevelProvider(gone.get());
        stereo->startMetering();
        clock.advance(0.2);
        EXPECT_DOUBLE_EQ(stereo->leftChannelMeter->level, 0.75);
        stereo->stopMetering();
    }
    EXPECT_EQ(stereo->levelProvider(), nullptr);
    EXPECT_EQ(stereo->leftChannelMeter->levelProvider.get(), nullptr);
    stereo->startMetering();
    clock.advance(0.5);
    EXPECT_EQ(stereo->leftChannelMeter->level, 0);
    const imageio::Image picture = ui::render(*stereo, 1);
    // The middle of the left bar's first LED, which would be bright green if lit.
    const ui::Color firstLed = picture.colorAt(5, 5);
    EXPECT_LT(firstLed.green, 0.5) << "the first LED is drawn dark";
    stereo->stopMetering();
}

TEST_F(LevelMeter, StereoMeterAtHalfDrawsTwoBarsOfLeds) {
    auto stereo = std::make_shared<StereoLevelMeterView>(ui::Rect(0, 0, 240, 21));
    stereo->layoutIfNeeded();
    // The left bar on top, the right one under it, one point apart.
    EXPECT_EQ(stereo->leftChannelMeter->frame(), ui::Rect(0, 0, 240, 10));
    EXPECT_EQ(stereo->rightChannelMeter->frame(), ui::Rect(0, 11, 240, 10));
    FixedLevels provider;
    provider.values.left = {0.52f, 0};
    provider.values.right = {0.52f, 0};
    stereo->setLevelProvider(&provider);
    stereo->startMetering();
    clock.advance(0.2);

    imageio::Image picture = ui::render(*stereo, 1);
    // Samples LED centres: LEDs are 10 points wide, and the second bar starts 11 points down, so
    // its row is y = 16.
    auto at = [&](int led, int row) { return picture.colorAt(led * 10 + 5, row * 11 + 5); };
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        ui::Color g = at(3, row), y = at(11, row), dim = at(12, row), off = at(20, row);
        EXPECT_GT(g.green, 0.9);
        EXPECT_LT(g.red, 0.1);
        EXPECT_GT(y.red, 0.9);
        EXPECT_GT(y.green, 0.9);
        EXPECT_LT(y.blue, 0.1);
        // LED 12 is yellow at about half strength over the black meter.
        EXPECT_NEAR(dim.red, 0.48, 0.06);
        // The partial colour replaces the unlit grey. Blended over that grey, red would be about
        // 0.48 + 0.52 × 0.26 = 0.62, outside the tolerance.
        EXPECT_LT(dim.blue, 0.05);
        EXPECT_NEAR(off.red, 0.26, 0.03);
        EXPECT_NEAR(off.green, 0.26, 0.03);
    }
    // The provider is declared after the view and so is destroyed first; polling ends while both
    // still exist.
    stereo->stopMetering();
}

}  // namespace
