// Slow motion: the record toggle with its second clock (the length of the
// slowed-down playback), and the slow-motion bar's choice, which becomes a
// session preset and a frame rate.
#include <string>

#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace S = MainSettings;

SlowMotionChoice slowMotionChoice(int code) {
    using P = capture::SessionPreset;
    switch (code) {
        case 0: return {P::hd1920x1080, 120};
        case 1: return {P::hd1920x1080, 240};
        case 2: return {P::high, 120};
        case 3: return {P::high, 240};
        case 4: return {P::hd1280x720, 120};
        case 5: return {P::hd1280x720, 240};
        case 6: return {P::iFrame1280x720, 120};
        case 7: return {P::iFrame1280x720, 240};
        default: return {P::high, 120};
    }
}

void MainView::toggleSlowMotionRecording() {
    auto& manager = cameraFeedManager();
    const bool stopping = isRecordClockShown();
    // Without a movie-file output nothing starts, and the look stays idle.
    const bool recorder = manager.movieFileOutput() != nullptr;
    if (recorder) manager.startOrStopMovieFile();
    if (stopping) {
        stopPrimaryRecordClock();
        // The second box stays, its label emptied.
        stopSecondaryRecordClock();
        setControlsLocked(false);
        ui::animate(0.5, [this] {
            timerView->setAlpha(0);
            setBackgroundNamed(shutterButton.get(), "shutterButtonVideo");
        });
        return;
    }
    if (!recorder) return;
    startSecondaryRecordTimer(false, static_cast<double>(currentSlowMotionFrameRate / 30));
    startPrimaryRecordClock();
    setControlsLocked(true);
    ui::animate(0.5, [this] {
        timerView->setAlpha(1);
        secondaryRecordTimerView->setAlpha(1);
        setBackgroundNamed(shutterButton.get(), "shutterButtonVideoStop");
    });
}

void MainView::didselectSlowMotionMode(int code) {
    foundation::debug("didselectSlowMotionMode");
    setControlsLocked(false);
    const auto choice = slowMotionChoice(code);
    S::runTimeValues.frameRateText = std::to_string(choice.frameRate);
    currentSlowMotionFrameRate = choice.frameRate;
    if (nsRulerButton2) nsRulerButton2->setTitle(std::to_string(choice.frameRate) + "F", ui::ControlStates::normal);
    ui::Weak<MainView> weak(this);
    auto* manager = &cameraFeedManager();
    manager->applyPhotoConfiguration(
        choice.preset, [weak, manager, choice](capture::Dimensions size, std::optional<double> highestRate) {
            finishSlowMotionPreset(weak, *manager, size, highestRate, choice);
        });
}

// On the session queue: the run-time values and the manager here, the
// screen through the main queue.
void MainView::finishSlowMotionPreset(ui::Weak<MainView> screen, QuorinCameraFeedManager& manager,
                                      capture::Dimensions size, std::optional<double> highestRate,
                                      SlowMotionChoice choice) {
    S::runTimeValues.sessionPreset = std::string(capture::name(choice.preset));
    manager.setVideoBufferSize(false);
    if (!size.isZero())
        S::runTimeValues.resolutionText = std::to_string(size.width) + "x" + std::to_string(size.height);
    const bool setRate = highestRate.has_value();
    dispatch::Queue::main().async([screen, setRate, rate = choice.frameRate] {
        auto* target = screen.get();
        if (!target) return;
        if (setRate) target->cameraFeedManager().setFrameRate(static_cast<double>(rate));
        target->setBlurVisible(false);
    });
}

}  // namespace quorin
