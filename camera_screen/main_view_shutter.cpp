// The shutter: every photo request of the camera screen, and the shutter
// press with the self-timer in front of it.
#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace S = MainSettings;

namespace {

constexpr int kContinuousShooting = 1;
constexpr double kCountdownFontSize = 150;

// The Bayer RAW formats; ProRAW keeps its zoom.
bool isBayerRaw(int fileFormatId) { return fileFormatId == 3 || fileFormatId == 4; }

}  // namespace

void MainView::takePhoto() {
    // The guard reads the photo format whatever the mode: a RAW photo is
    // only taken at the lens's own magnification.
    if (isBayerRaw(S::defaultSettings.selectedFileFormatId.get())) {
        auto* device = activeVideoDevice();
        if (device && device->videoZoomFactor() != 1.0) {
            setZoomFactor(1.0);
            showNotificationMessage(localizedText("bayerRawZoomNotSupportWarning"));
            return;
        }
    }
    const int mode = S::defaultSettings.quorinModeTag.get();
    cameraFeedManager().startPhotoCapture();
    foundation::debug("takePhoto called");
    // The HDR bracket keeps the screen locked until its capture reports the end.
    if (mode != hdrMode) unlockControlsUnlessRecording();
}

void MainView::handleShutterWithTimer() {
    if (!isSelfTimerOn) {
        takePhoto();
        return;
    }
    if (S::defaultSettings.selectedSelfTimerId.get() != 0 && S::defaultSettings.quorinModeTag.get() == hdrMode) {
        showNotificationMessage(localizedText("continuousShootingHDRiWarning"));
        if (auto* label = selfTimerLabel.get()) {
            label->setText(std::string());
            label->setFont(label->font().withSize(kCountdownFontSize));
        }
        return;
    }
    if (isSelfTimerRunning) {
        stopSelfTimer();
        return;
    }
    isSelfTimerRunning = true;
    if (auto* shutter = shutterButton.get()) {
        auto shown = shutter->backgroundImage(ui::ControlStates::normal);
        shutterImageBeforeCountdown = shown && !shown->name().empty() ? shown->name() : "shutterButton";
    }
    setBackgroundNamed(shutterButton.get(), "shutterButtonVideoStop");
    selfTimerTime = selfTimerSeconds();
    if (selfTimerLabel) selfTimerLabel->setText(wholeNumberText(selfTimerTime));
    startSelfTimerTicks();
    setControlsLocked(true);
}

void MainView::stopSelfTimer() {
    if (selfTimer) selfTimer->invalidate();
    selfTimer.reset();
    if (selfTimerLabel) selfTimerLabel->setText(std::string());
    setTorchMode(capture::TorchMode::off);
    isSelfTimerRunning = false;
    unlockControlsUnlessRecording();
    setBackgroundNamed(shutterButton.get(), shutterImageBeforeCountdown.c_str());
}

}  // namespace quorin
