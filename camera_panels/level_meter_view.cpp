/*
 * Draws a sound level as a row of coloured layers. startMetering runs a repeating timer; each tick
 * calls updateMeter, which copies one channel into level and peakLevel, and updateLEDs then
 * colours every layer from those two fields through colorOfLED. A layout pass rebuilds the layers
 * for the new bounds but keeps the levels, so the bar comes back showing the same reading.
 */
#include "camera_panels/level_meter_view.h"

#include <algorithm>
#include <cmath>

namespace quorin {

LevelMeterView::LevelMeterView(const ui::Rect& frame) : ui::View(frame) {
    setupLEDs();
    layer().setBorderWidth(0.5);
    layer().setBorderColor(bezelColor);
}

LevelMeterView::~LevelMeterView() {
    if (meterDisplayLink) meterDisplayLink->invalidate();
}

void LevelMeterView::layoutSubviews() {
    ui::View::layoutSubviews();
    setupLEDs();
}

void LevelMeterView::setupLEDs() {
    for (const auto& led : leds) led->removeFromSuperlayer();
    leds.clear();
    const auto b = bounds();
    const double width = b.size.width / ledCount;
    // The LEDs are recoloured at once on every poll, never faded.
    ui::Transaction transaction;
    transaction.setDisableActions(true);
    for (int i = 0; i < ledCount; ++i) {
        auto led = std::make_shared<ui::Layer>();
        led->setFrame(ui::Rect(b.size.width * i / ledCount, 0, width, b.size.height));
        led->setBorderWidth(0.5);
        led->setBorderColor(ledBorderColor);
        led->setBackgroundColor(ledBackgroundColor);
        layer().addSublayer(led);
        leds.push_back(std::move(led));
    }
    updateLEDs();
}

void LevelMeterView::startMetering() {
    if (meterDisplayLink) meterDisplayLink->invalidate();
    // The timer holds the view only weakly, so metering does not keep it alive; a tick that finds
    // it gone ends the timer.
    std::weak_ptr<View> weakSelf = weak_from_this();
    meterDisplayLink = dispatch::Timer::scheduled(1.0 / pollsPerSecond, true, [weakSelf](dispatch::Timer& timer) {
        auto self = std::static_pointer_cast<LevelMeterView>(weakSelf.lock());
        if (!self) {
            timer.invalidate();
            return;
        }
        self->updateMeter();
    });
}

void LevelMeterView::stopMetering() {
    if (!meterDisplayLink) return;
    meterDisplayLink->invalidate();
    meterDisplayLink.reset();
    level = 0;
    peakLevel = 0;
    updateLEDs();
}

void LevelMeterView::updateMeter() {
    auto* provider = levelProvider.get();
    // Without a provider the bar keeps its last reading.
    if (!provider) return;
    const auto levels = provider->levels();
    const auto& channel = channel_ == Channel::left ? levels.left : levels.right;
    level = channel.level;
    peakLevel = channel.peakLevel;
    updateLEDs();
}

int LevelMeterView::peakLEDIndex() const {
    // NaN compares false and leaves no peak LED; a peak of 1 or more names
    // LED n, which does not exist.
    if (!(peakLevel > 0)) return -1;
    // With 24 LEDs a peak of 0.9 gives 21.6, so LED 21.
    return static_cast<int>(std::floor(std::min(peakLevel * ledCount, double(ledCount))));
}

ui::Color LevelMeterView::bandColorOfLED(int i) const {
    if (thresholds.empty()) return ledBackgroundColor;
    const double upper = double(i + 1) / ledCount;
    ui::Color color = thresholds.front().color;
    // An LED is judged by its upper edge. With 24 LEDs, LED 10 ends at 0.458 and stays green, LED
    // 11 ends at 0.5 and turns yellow, LED 19 ends at 0.833 and turns red. Thresholds must ascend;
    // the last maxValue is not read.
    for (std::size_t k = 0; k + 1 < thresholds.size(); ++k)
        if (upper >= thresholds[k].maxValue) color = thresholds[k + 1].color;
    return color;
}

ui::Color LevelMeterView::colorOfLED(int i) const {
    const auto color = bandColorOfLED(i);
    if (i == peakLEDIndex()) return color;
    const double lower = double(i) / ledCount;
    const double upper = double(i + 1) / ledCount;
    // How much of this LED's own slice the level fills. At level 0.51 with 24 LEDs, LED 11 gives
    // 1.24 and is full, LED 12 gives 0.24 and is partly lit, and LED 13 is negative and stays
    // dark.
    const double intensity = (level - lower) / (upper - lower);
    // A level that is not a number lights nothing.
    if (!(intensity > 0)) return ledBackgroundColor;
    if (intensity >= 1) return color;
    return color.withAlpha(intensity);
}

void LevelMeterView::updateLEDs() {
    ui::Transaction transaction;
    transaction.setDisableActions(true);
    for (int i = 0; i < static_cast<int>(leds.size()); ++i) leds[static_cast<std::size_t>(i)]->setBackgroundColor(colorOfLED(i));
}

}  // namespace quorin
