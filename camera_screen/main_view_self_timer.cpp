// The self-timer: the timer button, the 1 s countdown with its digits over
// the preview, the torch blink on each tick and continuous shooting.
#include <algorithm>
#include <cmath>

#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace S = MainSettings;

namespace {

constexpr double kCountdownFontSize = 150;
constexpr double kHoldStillFontSize = 55;
constexpr double kTorchBlink = 0.5;
constexpr float kShortestCountdown = 1, kLongestCountdown = 60;

bool continuousShooting() { return S::defaultSettings.selectedSelfTimerId.get() == 1; }

// Photo and depth photo take a photo at each end of a series.
bool takesSeriesPhotos(int mode) { return mode == photoMode || mode == depthPhotoMode; }

}  // namespace

float MainView::selfTimerSeconds() {
    const float stored = S::defaultSettings.selectedSelfTimerValue.get();
    // A countdown must reach exactly 0 by steps of 1: a whole number in range.
    float seconds = std::isfinite(stored) ? std::clamp(std::round(stored), kShortestCountdown, kLongestCountdown)
                                          : kShortestCountdown;
    if (seconds != stored) foundation::debug("selectedSelfTimerValue out of range: " + std::to_string(stored));
    return seconds;
}

void MainView::timerButtonAction(ui::Object*) { toggleSelfTimer(); }

void MainView::toggleSelfTimer() {
    isSelfTimerOn = !isSelfTimerOn;
    const bool selfTimer = !continuousShooting();
    const char* image = isSelfTimerOn ? (selfTimer ? "timerOn" : "continiousModeIconOn")
                                      : (selfTimer ? "timerOff" : "continiousModeIcon");
    setBackgroundNamed(timerButton.get(), image);
}

void MainView::startSelfTimerTicks() {
    if (auto* label = selfTimerLabel.get()) label->setFont(label->font().withSize(kCountdownFontSize));
    ui::Weak<MainView> weak(this);
    selfTimer = dispatch::Timer::scheduled(1.0, true, [weak](dispatch::Timer&) {
        if (auto* screen = weak.get()) screen->selfTimerTick();
    });
}

void MainView::selfTimerTick() {
    selfTimerTime -= 1;
    if (selfTimerLabel) selfTimerLabel->setText(wholeNumberText(selfTimerTime));
    if (S::defaultSettings.isLedBlinkIsOn.get()) blinkTorch();
    if (selfTimerTime != 0) return;

    if (selfTimer) selfTimer->invalidate();
    selfTimer.reset();
    selfTimerTime = selfTimerSeconds();
    if (selfTimerLabel) selfTimerLabel->setText(wholeNumberText(selfTimerTime));

    const int mode = S::defaultSettings.quorinModeTag.get();
    if (continuousShooting() && takesSeriesPhotos(mode)) {
        // The next countdown starts with this capture; a press ends the series.
        startSelfTimerTicks();
        setTorchMode(capture::TorchMode::off);
        takePhoto();
        return;
    }
    if (mode == hdrMode) {
        // The bracket keeps the screen locked; its end clears the text.
        isSelfTimerRunning = false;
        setBackgroundNamed(shutterButton.get(), shutterImageBeforeCountdown.c_str());
        if (auto* label = selfTimerLabel.get()) {
            label->setText(localizedText("holdStill"));
            label->setFont(label->font().withSize(kHoldStillFontSize));
        }
        setTorchMode(capture::TorchMode::off);
        takePhoto();
        return;
    }
    // Every other mode ends its countdown (a series after one) with a photo,
    // the shutter's own image and the controls free.
    stopSelfTimer();
    takePhoto();
}

void MainView::blinkTorch() {
    setTorchMode(capture::TorchMode::on);
    ui::Weak<MainView> weak(this);
    dispatch::Queue::main().asyncAfter(kTorchBlink, [weak] {
        if (auto* screen = weak.get()) screen->setTorchMode(capture::TorchMode::off);
    });
}

}  // namespace quorin
