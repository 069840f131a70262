// The status refresh the screen's 2-s timer runs while it shows: the
// battery gauge, the clock, the status line and the camera-state line, in
// that order.
#include <array>
#include <cstdio>

#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "camera_screen/status_texts.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/short_time_text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/device.h"

namespace quorin {

namespace S = MainSettings;

namespace {

// One step of the gauge. The inset grows as the bound falls, so the drawn charge shrinks from the
// right; the table must stay sorted from high to low because the search stops at its first match.
struct BatteryBand {
    float from;    // lower bound, included; single precision as the level is
    double inset;  // the charge's right inset
    const char* image;
};
// From the top: the first band whose bound the level reaches.
constexpr std::array<BatteryBand, 10> batteryBands{{{0.9f, 0, "batteryOverGreen"},
                                                    {0.8f, 3, "batteryOverGreen"},
                                                    {0.7f, 6, "batteryOverGreen"},
                                                    {0.6f, 9, "batteryOverGreen"},
                                                    {0.5f, 12, "batteryOverOrange"},
                                                    {0.4f, 15, "batteryOverOrange"},
                                                    {0.3f, 18, "batteryOverOrange"},
                                                    {0.2f, 20, "batteryOverRed"},
                                                    {0.1f, 25, "batteryOverRed"},
                                                    {0.0f, 30, "batteryOverRed"}}};

// The format must take exactly one double; the float is widened for it. Output longer than 63
// characters would be cut, still terminated.
std::string decimalText(float value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

}  // namespace

// The level is read here but drawn by a block queued on the main queue, which holds the screen
// weakly and does nothing once it is gone. Monitoring is switched on first, as iOS reports a level
// of -1 while it is off.
void MainView::runMainLoop() {
    auto& device = ui::Device::current();
    device.setBatteryMonitoringEnabled(true);
    const float level = device.batteryLevel();
    ui::Weak<MainView> weak(this);
    dispatch::Queue::main().async([weak, level] {
        if (auto* screen = weak.get()) screen->showBatteryLevel(level);
    });
    showClock();
    // Comes before the status lines, which are built from the texts this stores. With no active
    // camera the earlier texts stay.
    if (auto* camera = activeVideoDevice()) readExposureTexts(*camera);
    showStatusLines();
}

void MainView::showClock() {
    // Looked up at each refresh, so a changed language shows at the next one; "en" stands in when
    // none is stored.
    const auto language = foundation::UserDefaults::standard().string(currentLanguageDefaultsKey).value_or("en");
    statusTimeLabel->setText(foundation::shortTimeText(dispatch::date(), language));
}

void MainView::showBatteryLevel(float level) {
    // Negative: the platform cannot tell; NaN reaches no band either.
    if (!(level >= 0)) return;
    // A level of 0.55 fails the bounds from 0.9 to 0.6 and stops at 0.5: inset 12, orange. The
    // bounds are floats because 0.7f is slightly below the double 0.7 and would otherwise drop to
    // the 0.6 band. The 0.0 bound catches whatever passed the check above.
    for (const auto& band : batteryBands) {
        if (level < band.from) continue;
        if (batteryLevel) batteryLevel->setConstant(band.inset);
        auto image = ui::Image::named(band.image);
        if (batteryBackImage) batteryBackImage->setImage(image);
        if (batteryMainImage) batteryMainImage->setImage(image);
        return;
    }
}

void MainView::readExposureTexts(const capture::CaptureDevice& camera) {
    auto& rt = S::runTimeValues;
    rt.isoText = decimalText(camera.iso(), "%.0f");
    rt.exposureOffsetText = decimalText(camera.exposureTargetOffset(), "%.2f");
    const float bias = camera.exposureTargetBias();
    rt.exposureBiasText = decimalText(bias, "%.2f");
    currentExposure = bias;
    // When no text can be made from the duration, the last shutter text is kept.
    if (auto shutter = shutterSpeedText(camera.exposureDuration())) rt.shutterText = *shutter;
    readAutoWhiteBalanceText(camera);
}

void MainView::readAutoWhiteBalanceText(const capture::CaptureDevice& camera) {
    // A Kelvin value chosen on the panel stays shown; automatic follows the camera.
    if (camera.whiteBalanceMode() != capture::WhiteBalanceMode::continuousAutoWhiteBalance) return;
    // The gains are turned into a colour temperature and a tint; only the temperature is shown.
    const auto values = camera.temperatureAndTintValues(camera.deviceWhiteBalanceGains());
    S::runTimeValues.whiteBalanceText = wholeNumberText(values.temperature);
}

// Both lines are rebuilt whole from the run-time values, so a caller must store its changes before
// calling, as the mode switch does with a new resolution.
void MainView::showStatusLines() {
    const auto& rt = S::runTimeValues;
    statusInfoLabel->setText(statusLineText(rt, localizedText("deviceThermalStateStatusCritical"),
                                            localizedText("deviceThermalStateStatusLabel")));
    cameraStateLabel->setText(cameraStateLineText(rt));
}

}  // namespace quorin
