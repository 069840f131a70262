// ND photo mode on the camera screen: the two ruler buttons (frame rate and
// seconds) with their rulers' answers, the shutter-type menu's choice that
// starts stacking, and the countdown that takes an ND photo each time it
// reaches zero until the stop button ends the exposure.
#include <algorithm>
#include <cmath>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/view_helpers.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {

namespace S = MainSettings;

constexpr double kNDAnimation = 0.5;
constexpr double kNDTick = 1.0;
// The rulers' ranges: frames per second and seconds.
constexpr float kFrameRuler[] = {1, 240};
constexpr float kSecondsRuler[] = {1, 100};
// The shutter-type menu's tags: bulb, then the timed exposures' seconds.
constexpr int kBulbTag = 0;
constexpr float kTimedSeconds[] = {5, 15, 30};

// A stored value as its ruler can hold it: a non-finite or out-of-range
// value (from an edited settings file) would otherwise truncate to nonsense.
float onRuler(float value, const float (&range)[2]) {
    if (!std::isfinite(value)) return range[0];
    return std::clamp(value, range[0], range[1]);
}

void setTitle(ui::Button* button, const std::string& title) {
    if (button) button->setTitle(title, ui::ControlStates::normal);
}

}  // namespace

void MainView::setNDRulerButtonsVisible(bool visible) {
    if (visible) {
        const auto& settings = S::defaultSettings;
        setTitle(nsRulerButton1.get(), wholeNumberText(onRuler(settings.selectedNDFrameValue.get(), kFrameRuler)) + "F");
        setTitle(nsRulerButton2.get(), wholeNumberText(onRuler(settings.selectedNDsecondValue.get(), kSecondsRuler)));
        setBackgroundNamed(nsRulerButton1.get(), "selectionButtonBlack");
        setBackgroundNamed(nsRulerButton2.get(), "selectionButtonBlack");
        ui::animate(kNDAnimation, [this] {
            setOutletAlpha(nsRulerButton1.get(), 1);
            setOutletAlpha(nsRulerButton2.get(), 1);
        });
        return;
    }
    ui::animate(kNDAnimation, [this] {
        for (ui::View* v : std::initializer_list<ui::View*>{nsRulerButton1.get(), nsRulerButton2.get(),
                                                            multiPurposeButton.get(), progressLoaderView.get()})
            setOutletAlpha(v, 0);
        placeMenuButtonBesideStop(false);
    });
}

void MainView::placeMenuButtonBesideStop(bool beside) {
    for (auto [constraint, priority] : {std::pair{menuButtonLeftConstraits.get(), beside ? 250.0f : 750.0f},
                                        std::pair{menuButtonLeftConstraits2.get(), beside ? 750.0f : 250.0f}}) {
        if (!constraint) continue;
        constraint->setPriority(priority);
        constraint->setActive(true);
    }
}

void MainView::didSelectNDFrameValue(float frames) {
    setTitle(nsRulerButton1.get(), wholeNumberText(onRuler(frames, kFrameRuler)) + "F");
    S::defaultSettings.selectedNDFrameValue = frames;
    saveSettings();
    cameraFeedManager().setFrameRate(frames);
}

void MainView::didSelectNDSecondsValue(float seconds) {
    setTitle(nsRulerButton2.get(), wholeNumberText(onRuler(seconds, kSecondsRuler)));
    S::defaultSettings.selectedNDsecondValue = seconds;
    saveSettings();
}

void MainView::ndShutterTypeSelectAction(ui::Object* sender) {
    const int tag = tagOf(sender);
    setCapturePreviewVisible(false);
    S::runTimeValues.isNDCaptureRunning = true;
    ui::animate(kNDAnimation, [this] { hideNDSelectionMenu(); });
    if (auto* loader = bulbShutterLoader.get()) startRotationAnimation(*loader);
    setControlsLocked(true);
    setBackgroundNamed(multiPurposeButton.get(), "ndStopIcon");
    ui::animate(kNDAnimation, [this] {
        setOutletAlpha(multiPurposeButton.get(), 1);
        setOutletAlpha(progressLoaderView.get(), 1);
        placeMenuButtonBesideStop(true);
        view().layoutIfNeeded();
    });
    if (tag == kBulbTag) {
        if (progressLoaderView) progressLoaderView->setUserInteractionEnabled(false);
        isBulbActive = true;
        setOutletAlpha(progressLoaderLabel.get(), 0);
        return;
    }
    if (tag < 1 || tag > 3) return;
    if (progressLoaderView) progressLoaderView->setUserInteractionEnabled(true);
    setOutletAlpha(progressLoaderLabel.get(), 1);
    selectedNDTime = ndTime = kTimedSeconds[tag - 1];
    if (progressLoaderLabel) progressLoaderLabel->setText(wholeNumberText(ndTime));
    setControlsLocked(true);
    // The shutter stays usable during the countdown, so the menu can be
    // chosen from again: the new countdown replaces the running one, which
    // would otherwise keep taking photos out of the stop button's reach.
    startNDTimer();
}

void MainView::startNDTimer() {
    if (ndTimer) ndTimer->invalidate();
    ui::Weak<MainView> weak(this);
    ndTimer = dispatch::Timer::scheduled(kNDTick, true, [weak](dispatch::Timer&) {
        if (auto* screen = weak.get()) screen->updateNDTimer();
    });
}

void MainView::updateNDTimer() {
    ndTime -= 1;
    if (progressLoaderLabel) progressLoaderLabel->setText(wholeNumberText(ndTime));
    if (ndTime != 0) return;
    if (ndTimer) ndTimer->invalidate();
    ndTime = selectedNDTime;
    foundation::debug("takeNDPhoto");
    playCaptureBlink();
    takePhoto();
    if (progressLoaderLabel) progressLoaderLabel->setText(wholeNumberText(ndTime));
    setControlsLocked(true);
    startNDTimer();
}

}  // namespace quorin
