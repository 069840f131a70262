#include "camera_screen/shutter_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/core/audio_haptic.h"
#include "app/core/camera_codes.h"
#include "app/core/capture_gate.h"
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "capture/photo_capture_request.h"
#include "crop/panorama_capture_controls.h"
#include "platform/capture/capture_device.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"
#include "platform/foundation/console.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/short_lived_presentations.h"

namespace quorin {

namespace {

namespace S = MainSettings;

constexpr double kCountdownFontSize = 150;
constexpr double kHoldStillFontSize = 55;
constexpr double kTorchBlink = 0.5;
constexpr float kShortestCountdown = 1, kLongestCountdown = 60;

// A presentation that closes by itself (a notice) leaves the camera in
// view and running; any other one over it covers it.
bool coversTheCamera(const ui::ViewController* presented) {
    for (; presented; presented = presented->presentedViewController())
        if (!ui::isShortLived(*presented)) return true;
    return false;
}

bool continuousShooting() { return S::defaultSettings.selectedSelfTimerId.get() == 1; }

// Photo and depth photo take a photo at each end of a series.
bool takesSeriesPhotos(int mode) { return mode == photoMode || mode == depthPhotoMode; }

// The modes whose shutter starts and stops a recording: their photos come
// from the still button (video, sound) or the watch.
bool shutterRecords(std::int64_t mode) {
    switch (mode) {
        case videoMode: case ndVideoMode: case dualVideoMode: case slowMotionMode: case timeLapseMode:
        case depthVideoMode: case audioMode: return true;
        default: return false;
    }
}

void setCountdownText(ui::Label* label, const std::string& text, double fontSize) {
    if (!label) return;
    label->setText(text);
    label->setFont(label->font().withSize(fontSize));
}

}  // namespace

ShutterController::ShutterController(MainView& screen) : screen_(screen) {}

ShutterController::~ShutterController() {
    if (countdown_) countdown_->invalidate();
}

float ShutterController::countdownSeconds() {
    const float stored = S::defaultSettings.selectedSelfTimerValue.get();
    // A countdown must reach exactly 0 by steps of 1: a whole number in range.
    float seconds = std::isfinite(stored) ? std::clamp(std::round(stored), kShortestCountdown, kLongestCountdown)
                                          : kShortestCountdown;
    if (seconds != stored) foundation::debug("selectedSelfTimerValue out of range: " + std::to_string(stored));
    return seconds;
}

bool ShutterController::refusesRawAtZoom() {
    // A Bayer RAW is only taken at the lens's own magnification; a still of
    // another format (beside a video or a sound recording, depth, the HDR
    // bracket, ProRAW) keeps the zoom.
    if (!photoWouldBeBayerRaw(screen_.cameraFeedManager().photoOutput().get())) return false;
    auto* device = screen_.activeVideoDevice();
    if (!device || device->videoZoomFactor() == 1.0) return false;
    refuseRawAtZoom();
    return true;
}

void ShutterController::zoomOutForRaw() {
    if (!photoWouldBeBayerRaw(screen_.cameraFeedManager().photoOutput().get())) return;
    auto* device = screen_.activeVideoDevice();
    if (!device || device->videoZoomFactor() == 1.0) return;
    screen_.setZoomFactor(1.0);
    screen_.showZoomOnControls(1.0f);
}

void ShutterController::takePhoto() {
    if (refusesRawAtZoom()) return;
    const int mode = S::defaultSettings.quorinModeTag.get();
    // A sound photo's page records on the microphone: never over a take,
    // whichever press asked (the still button, the watch, a countdown).
    if (mode == audioMode && !captureGateLets(CaptureChange::soundPhoto)) {
        foundation::print("Not taken: a sound photo was asked for while a take is unfinished");
        return;
    }
    // A photo right after a switch into photo mode waits for the mode's preset.
    screen_.applyPendingPhotoConfiguration();
    // The panorama takes one frame at a time, whichever source pressed.
    if (mode == panoramaMode && screen_.panoramaControls && !screen_.panoramaControls->frameAsked()) return;
    screen_.cameraFeedManager().startPhotoCapture();
    foundation::debug("takePhoto called");
    // The HDR bracket keeps the screen locked until its capture reports the end.
    if (mode != hdrMode) screen_.unlockControlsUnlessRecording();
}

void ShutterController::refuseRawAtZoom() {
    // A running recording keeps its framing: the photo refused, the zoom stays.
    if (screen_.isRecordLookShown()) {
        screen_.showNotificationMessage(localizedText("bayerRawZoomRecordingWarning"));
    } else {
        screen_.setZoomFactor(1.0);
        screen_.showZoomOnControls(1.0f);
        // Where the shutter starts a recording, pressing it again would not
        // take the photo.
        const bool shutterRecordsHere = shutterRecords(S::defaultSettings.quorinModeTag.get());
        screen_.showNotificationMessage(localizedText(shutterRecordsHere ? "bayerRawZoomRecordingModeWarning"
                                                                         : "bayerRawZoomNotSupportWarning"));
    }
    endHoldStill();
    // No photo is coming to end a volume-button shot.
    screen_.isVolumeShutterActive = false;
}

void ShutterController::handleShutterWithTimer() {
    // A running countdown or series is cancelled by the press that shows
    // stop, even with the timer switched off since it started: the press
    // never adds a photo of its own to the one the countdown would take.
    if (isSelfTimerRunning_) {
        stopCountdown();
        return;
    }
    if (!isSelfTimerOn_) {
        takePhoto();
        return;
    }
    if (S::defaultSettings.selectedSelfTimerId.get() != 0 && S::defaultSettings.quorinModeTag.get() == hdrMode) {
        screen_.showNotificationMessage(localizedText("continuousShootingHDRiWarning"));
        setCountdownText(screen_.selfTimerLabel.get(), std::string(), kCountdownFontSize);
        return;
    }
    isSelfTimerRunning_ = true;
    markCountdownButton();
    secondsLeft_ = countdownSeconds();
    if (auto* label = screen_.selfTimerLabel.get()) label->setText(wholeNumberText(secondsLeft_));
    startSelfTimerTicks();
    // The lock leaves the countdown's button usable (setControlsLocked).
    screen_.setControlsLocked(true);
}

bool ShutterController::isCameraCovered() const {
    const ui::ViewController* root = &screen_;
    while (root->parent()) root = root->parent();
    if (coversTheCamera(root->presentedViewController()) || coversTheCamera(screen_.presentedViewController()))
        return true;
    const auto* nav = dynamic_cast<const ui::NavigationController*>(root);
    return nav && nav->topViewController() != &screen_;
}

bool ShutterController::acceptsPressFrom(PressSource source) const {
    const bool quitting = !captureGateLets(CaptureChange::newWork);
    if (!quitting && !isCameraCovered()) return true;
    const char* from = source == PressSource::watch        ? "the watch's shutter"
                       : source == PressSource::volumeKeys ? "a volume key"
                                                           : "the shutter";
    foundation::print(std::string("Not taken: ") + from + " was pressed while " +
                      (quitting ? "the application quits" : "another screen covers the camera"));
    return false;
}

ui::Button* ShutterController::countdownButton() const {
    return isSelfTimerRunning_ ? countdownButton_.get() : nullptr;
}

void ShutterController::markCountdownButton() {
    const auto mode = S::defaultSettings.quorinModeTag.get();
    const bool stillButton = shutterRecords(mode);
    ui::Button* button = nullptr;
    if (!stillButton) button = screen_.shutterButton.get();
    // The other recording modes take photos from the watch only.
    else if (mode == videoMode || mode == audioMode) button = screen_.multiPurposeButton.get();
    countdownButton_ = button;
    if (!button) return;
    auto shown = button->backgroundImage(ui::ControlStates::normal);
    imageBeforeCountdown_ = shown ? shown->name() : std::string();
    setBackgroundNamed(button, stillButton ? "ndStopIcon" : "shutterButtonVideoStop");
}

void ShutterController::unmarkCountdownButton() {
    if (auto* button = countdownButton_.get()) {
        button->setBackgroundImage(imageBeforeCountdown_.empty() ? std::nullopt : ui::Image::named(imageBeforeCountdown_),
                                   ui::ControlStates::normal);
    }
    countdownButton_ = nullptr;
}

void ShutterController::toggleSelfTimer() {
    isSelfTimerOn_ = !isSelfTimerOn_;
    const bool selfTimer = !continuousShooting();
    const char* image = isSelfTimerOn_ ? (selfTimer ? "timerOn" : "continiousModeIconOn")
                                       : (selfTimer ? "timerOff" : "continiousModeIcon");
    setBackgroundNamed(screen_.timerButton.get(), image);
}

void ShutterController::disarm() {
    isSelfTimerOn_ = false;
    endCountdown();
}

void ShutterController::endCountdown() {
    if (isSelfTimerRunning_) stopCountdown();
}

void ShutterController::stopCountdown() {
    if (countdown_) countdown_->invalidate();
    countdown_.reset();
    if (auto* label = screen_.selfTimerLabel.get()) label->setText(std::string());
    screen_.setTorchMode(capture::TorchMode::off);
    isSelfTimerRunning_ = false;
    unmarkCountdownButton();
    // A recording started meanwhile keeps its lock, now without the
    // countdown's button.
    screen_.setControlsLocked(screen_.isRecordLookShown());
}

void ShutterController::didSelectTimerValue(float seconds) {
    if (screen_.audioHaptic) screen_.audioHaptic->startContinuousPlayer();
    S::defaultSettings.selectedSelfTimerValue = seconds;
    saveSettings();
}

void ShutterController::startSelfTimerTicks() {
    if (auto* label = screen_.selfTimerLabel.get()) label->setFont(label->font().withSize(kCountdownFontSize));
    ui::Weak<ShutterController> weak(this);
    countdown_ = dispatch::Timer::scheduled(1.0, true, [weak](dispatch::Timer&) {
        if (auto* shutter = weak.get()) shutter->selfTimerTick();
    });
}

void ShutterController::selfTimerTick() {
    auto* label = screen_.selfTimerLabel.get();
    secondsLeft_ -= 1;
    if (label) label->setText(wholeNumberText(secondsLeft_));
    if (S::defaultSettings.isLedBlinkIsOn.get()) blinkTorch();
    if (secondsLeft_ != 0) return;

    if (countdown_) countdown_->invalidate();
    countdown_.reset();
    secondsLeft_ = countdownSeconds();
    if (label) label->setText(wholeNumberText(secondsLeft_));

    const int mode = S::defaultSettings.quorinModeTag.get();
    if (continuousShooting() && takesSeriesPhotos(mode)) {
        // The next countdown starts with this capture; a press ends the series.
        startSelfTimerTicks();
        screen_.setTorchMode(capture::TorchMode::off);
        takePhoto();
        return;
    }
    if (mode == hdrMode) {
        endCountdownIntoBracket();
        return;
    }
    // Every other mode ends its countdown (a series after one) with a photo,
    // the shutter's own image and the controls free.
    stopCountdown();
    takePhoto();
}

void ShutterController::endCountdownIntoBracket() {
    // The bracket keeps the screen locked; its end clears the text.
    isSelfTimerRunning_ = false;
    unmarkCountdownButton();
    // The shutter no longer cancels anything: the bracket's lock is whole.
    screen_.setControlsLocked(true);
    setCountdownText(screen_.selfTimerLabel.get(), localizedText("holdStill"), kHoldStillFontSize);
    screen_.setTorchMode(capture::TorchMode::off);
    takePhoto();
}

void ShutterController::endHoldStill() {
    // In HDR mode the label only asks to hold still for a bracket under way;
    // a countdown's seconds stay.
    if (S::defaultSettings.quorinModeTag.get() != hdrMode || isSelfTimerRunning_) return;
    setCountdownText(screen_.selfTimerLabel.get(), std::string(), kCountdownFontSize);
}

void ShutterController::blinkTorch() {
    screen_.setTorchMode(capture::TorchMode::on);
    ui::Weak<MainView> weak(&screen_);
    dispatch::Queue::main().asyncAfter(kTorchBlink, [weak] {
        if (auto* screen = weak.get()) screen->setTorchMode(capture::TorchMode::off);
    });
}

}  // namespace quorin
