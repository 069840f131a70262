// The record toggles the shutter drives in the video modes (video, ND
// video, time-lapse, depth video), the controls those modes show, and the
// time-lapse interval choice.
//
// The record clock (the alpha of timerView) says whether a recording runs;
// each toggle stops or starts the recorder by it, so the recorder and the
// clock cannot drift apart. A start that does not begin (the manager
// reports why) leaves the clock and the controls idle.
#include <string>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace S = MainSettings;

namespace {

enum class Recorder { movieFile, writer };

// Stops the recorder, or starts it. True when a start began, or when a stop
// reached a recorder, whose end the capture side then reports (saved or
// failed).
bool runRecorder(QuorinCameraFeedManager& manager, Recorder recorder, bool stopping) {
    auto& rt = S::runTimeValues;
    if (recorder == Recorder::writer) {
        if (stopping) {
            if (!rt.isWriterRecording.get()) return false;
            rt.isWriterRecording = false;
            manager.stopWriterRecording();
            return true;
        }
        rt.isWriterRecording = true;
        manager.startWriterRecording();
        // The manager clears the flag when it could make no writer.
        return rt.isWriterRecording.get();
    }
    if (!manager.movieFileOutput()) return false;
    manager.startOrStopMovieFile();
    return true;
}

// After a stop: waiting for the recorder's end, or idle at once when no
// recorder had anything to end.
void showStopped(MainView& screen, bool stopReachedRecorder) {
    if (stopReachedRecorder) screen.showRecordStoppedLook();
    else screen.showRecordIdleLook();
}

}  // namespace

// ---- the clock's two looks

namespace {

void showRecording(MainView& screen, bool withSecondary) {
    screen.setControlsLocked(true);
    ui::animate(0.5, [&screen, withSecondary] {
        screen.timerView->setAlpha(1);
        if (withSecondary) screen.secondaryRecordTimerView->setAlpha(1);
        setBackgroundNamed(screen.shutterButton.get(), "shutterButtonVideoStop");
    });
}

}  // namespace

void MainView::showRecordIdleLook() {
    setControlsLocked(false);
    hideRecordClock();
}

void MainView::showRecordStoppedLook() {
    // The writer is still finishing: the controls and the shutter stay
    // locked until the capture side's reset (saved) or error frees them.
    if (shutterButton) shutterButton->setUserInteractionEnabled(false);
    hideRecordClock();
}

void MainView::hideRecordClock() {
    ui::animate(0.5, [this] {
        if (timerView) timerView->setAlpha(0);
        setBackgroundNamed(shutterButton.get(), "shutterButtonVideo");
    });
}

namespace {

// The video and depth-video toggles: the recorder, then the clock without
// its second line.
// Whether a recording runs afterwards.
bool toggleClockedRecording(MainView& screen, Recorder recorder) {
    const bool stopping = screen.isRecordClockShown();
    const bool ran = runRecorder(screen.cameraFeedManager(), recorder, stopping);
    screen.secondaryRecordTimerView->setAlpha(0);
    if (stopping) {
        screen.stopPrimaryRecordClock();
        showStopped(screen, ran);
        return false;
    }
    if (ran) {
        screen.startPrimaryRecordClock();
        showRecording(screen, false);
    }
    return ran;
}

}  // namespace

void MainView::toggleVideoRecording() {
    const bool manual = S::defaultSettings.isCameraManual.get();
    const bool stopping = isRecordClockShown();
    if (manual) setZoomPresetButtonsLocked(true);
    // A look is recorded through the writer, which takes the filtered frames.
    bool recording =
        toggleClockedRecording(*this, S::runTimeValues.isLiveFilterSelected.get() ? Recorder::writer : Recorder::movieFile);
    // A start that did not begin leaves the zoom presets usable; after a stop
    // the saved recording's reset frees them.
    if (manual && !stopping && !recording) setZoomPresetButtonsLocked(false);
}

void MainView::toggleDepthVideoRecording() {
    toggleClockedRecording(*this, S::runTimeValues.isDepthEffectActive.get() ? Recorder::writer : Recorder::movieFile);
}

void MainView::toggleTimeLapseRecording() {
    const bool stopping = isRecordClockShown();
    const bool ran = runRecorder(cameraFeedManager(), Recorder::writer, stopping);
    if (stopping) {
        stopPrimaryRecordClock();
        stopSecondaryRecordClock();
        showStopped(*this, ran);
    } else if (ran) {
        startSecondaryRecordTimer(true, static_cast<double>(S::runTimeValues.timeLapseInterval.get()));
        startPrimaryRecordClock();
        showRecording(*this, true);
    }
}

void MainView::toggleNDVideoRecording() {
    auto& rt = S::runTimeValues;
    auto& manager = cameraFeedManager();
    const bool stopping = isRecordClockShown();
    if (stopping) {
        filmList->selectAnalogTab([](bool) {});
        setCapturePreviewVisible(true);
        rt.isNDVideoRecording = false;
        const bool ran = runRecorder(manager, Recorder::writer, true);
        // No stacked frame outlives the recording.
        previewMetalView->clear();
        previewMetalView->setTextureCache(nullptr);
        manager.clearStackedFrame();
        foundation::debug("currentPixelBuffer nil 4");
        filmList->selectAnalogTab([](bool) {});
        stopPrimaryRecordClock();
        showStopped(*this, ran);
        return;
    }
    rt.isNDVideoRecording = true;
    // The Metal preview shows the stacked frames.
    setCapturePreviewVisible(false);
    if (!runRecorder(manager, Recorder::writer, false)) {
        rt.isNDVideoRecording = false;
        setCapturePreviewVisible(true);
        return;
    }
    startPrimaryRecordClock();
    showRecording(*this, false);
}

// ---- the controls of the time-lapse and ND video modes

void MainView::didSelectTimeLapseInterval(int interval) {
    foundation::debug("didselectTimeLapseInterval : " + std::to_string(interval));
    if (interval < 1) {
        foundation::debug("didselectTimeLapseInterval : ignored, below 1");
        return;
    }
    S::runTimeValues.timeLapseInterval = interval;
    nsRulerButton2->setTitle(std::to_string(interval) + "S", ui::ControlStates::normal);
}

void MainView::prepareTimeLapseControls() {
    setBackgroundNamed(shutterButton.get(), "shutterButtonVideo");
    // The titles start at the bar's default whatever interval is kept.
    nsRulerButton2->setTitle("5S", ui::ControlStates::normal);
    nsRulerButton1->setTitle("5S", ui::ControlStates::normal);
    setBackgroundNamed(nsRulerButton2.get(), "selectionButtonBlack");
    setBackgroundNamed(multiPurposeButton.get(), "photoModeOff");
    ui::animate(0.5, [this] {
        nsRulerButton1->setAlpha(0);
        nsRulerButton2->setAlpha(1);
    });
}

void MainView::prepareNDVideoControls() {
    secondaryRecordTimerView->setAlpha(0);
    setBackgroundNamed(shutterButton.get(), "shutterButtonVideo");
    setBackgroundNamed(multiPurposeButton.get(), "photoModeOff");
    // The ruler buttons titled with the frame count and seconds, shown.
    setNDRulerButtonsVisible(true);
}

}  // namespace quorin
