// One channel's LED bar: 24 layers, left to right, coloured green, yellow
// and red by position and lit by the current level, with a peak LED. While
// metering it polls its level provider fifteen times a second on the main
// run loop.
#pragma once

#include <memory>
#include <vector>

#include "camera_panels/stereo_levels.h"
#include "platform/dispatch/timer.h"
#include "platform/ui/layer.h"
#include "platform/ui/object.h"
#include "platform/ui/view.h"

namespace quorin {

struct ColorThreshold {
    ui::Color color;
    double maxValue = 0;
};

class LevelMeterView : public ui::View {
public:
    static constexpr double pollsPerSecond = 15;

    explicit LevelMeterView(const ui::Rect& frame = {});
    ~LevelMeterView() override;

    // Which of the provider's channels this bar shows.
    enum class Channel { left, right };
    void setChannel(Channel channel) { channel_ = channel; }

    void startMetering();
    // Stops polling and darkens every LED; nothing when not metering.
    void stopMetering();
    bool isMetering() const { return meterDisplayLink != nullptr; }
    // One poll: the provider's levels for this channel, then the LEDs.
    void updateMeter();

    void setupLEDs();
    void updateLEDs();
    void layoutSubviews() override;

    // Index of the peak LED, none (-1) without a peak.
    int peakLEDIndex() const;
    // What LED i shows for the current level and peak.
    ui::Color colorOfLED(int i) const;
    // The colour band LED i belongs to.
    ui::Color bandColorOfLED(int i) const;

    std::shared_ptr<dispatch::Timer> meterDisplayLink;
    double level = 0;
    double peakLevel = 0;
    bool isActive = false;
    ui::Color ledBorderColor = ui::Color::rgb(0.129842, 0.129846, 0.129844);
    ui::Color ledBackgroundColor = ui::Color::rgb(0.260517, 0.260524, 0.260521);
    ui::Color bezelColor = ui::Color::rgb(0.370555, 0.370565, 0.37056);
    double borderWidthX = 0.5;
    int ledCount = 24;
    std::vector<std::shared_ptr<ui::Layer>> leds;
    std::vector<ColorThreshold> thresholds{{ui::Color::rgb(0, 1, 0), 0.5},
                                           {ui::Color::rgb(1, 1, 0), 0.8},
                                           {ui::Color::rgb(1, 0, 0), 1.0}};
    ui::Weak<StereoLevelsProvider> levelProvider;

private:
    Channel channel_ = Channel::left;
};

}  // namespace quorin
