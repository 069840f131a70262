// What the capture manager reports to the camera screen. Reports that may
// come from another queue move their interface work to the main queue and
// hold the screen weakly; the frame-rate tick stays on the video data queue
// and writes only its counters and the shared text field.
#include <cmath>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/capture_hand_offs.h"
#include "app/core/default_settings.h"
#include "app/core/image_helpers.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/view_helpers.h"
#include "app/core/work_ledger.h"
#include "camera_screen/button_images.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/nd_exposure_controller.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/settings_menu_controller.h"
#include "camera_screen/shutter_controller.h"
#include "capture/histogram_display.h"
#include "crop/panorama_capture_controls.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace S = MainSettings;

namespace {

constexpr double captureResetDelay = 0.5;
constexpr double resumeButtonRefreshDelay = 3.0;

// Runs `work` on the screen on the main queue, `delay` seconds later (at
// once when 0), unless the screen is gone by then.
void onMain(MainView& screen, double delay, std::function<void(MainView&)> work) {
    ui::Weak<MainView> weak(&screen);
    auto run = [weak, work = std::move(work)] {
        if (auto* target = weak.get()) work(*target);
    };
    if (delay > 0)
        dispatch::Queue::main().asyncAfter(delay, std::move(run));
    else
        dispatch::Queue::main().async(std::move(run));
}

std::string messageOf(const QuorinError& error) { return error.message().value_or("Unknown Error."); }

// The busy indicators of a capture or recording under way.
void showProgress(MainView& screen) {
    if (auto* progress = screen.progressLoaderView.get()) {
        progress->setAlpha(1);
        progress->setUserInteractionEnabled(false);
    }
    if (auto* loader = screen.bulbShutterLoader.get()) startRotationAnimation(*loader);
}

void hideProgress(MainView& screen) {
    if (auto* progress = screen.progressLoaderView.get()) progress->setAlpha(0);
    if (auto* loader = screen.bulbShutterLoader.get()) stopRotationAnimation(*loader);
}

// After a capture or a save: the thumbnail, the controls, the progress
// loader and the zoom presets are free again.
void resetCaptureUI(MainView& screen) {
    screen.updateGalleryThumbnail();
    screen.setControlsLocked(false);
    hideProgress(screen);
    screen.setZoomPresetButtonsLocked(false);
}

// The record look goes back to idle: both clocks stopped, the controls
// unlocked, the box faded and the shutter's record image back.
void endRecordLook(MainView& screen) {
    screen.recording().stopPrimaryClock();
    screen.recording().stopSecondaryClock();
    screen.recording().showIdleLook();
}

// The error card lies on the camera; while another screen covers it (the
// sound photo's minute, the library), the failure is told over that screen
// at once instead of waiting there unseen.
void tellCaptureError(MainView& screen, const std::string& message) {
    if (!screen.shutter().isCameraCovered()) return screen.showErrorMessage(message);
    screen.setControlsLocked(false);
    tellOverWhatShows(message);
}

bool isDualRecording(MainView& screen) {
    return S::defaultSettings.quorinModeTag.get() == dualVideoMode && screen.dualVideo().isRecording();
}

}  // namespace

void MainView::defineCaptureActions() {
    defineAction("resumeSessionButtonAction:", [this](ui::Object* sender) { resumeSessionButtonAction(sender); });
    defineAction("timerButtonAction:", [this](ui::Object*) { shutter_->toggleSelfTimer(); });
}

// ---- a photo's progress

void MainView::didStartTakingPhoto() {
    // A still beside a take (the watch's, the still button's) leaves the
    // record button usable: it is the take's Stop.
    if (shutterButton && !isRecordLookShown()) shutterButton->setUserInteractionEnabled(false);
    foundation::print("didStartTakingPhoto");
    showProgress(*this);
}

void MainView::didFinishTakingPhoto() {
    // A take still being saved keeps the record button off.
    if (shutterButton && !isSavingTake()) shutterButton->setUserInteractionEnabled(true);
    isVolumeShutterActive = false;
    foundation::debug("didFinishTakingPhoto final");
    const auto mode = S::defaultSettings.quorinModeTag.get();
    // The spinner the photo started stops in every mode (the watch takes
    // photos in any); ND photo's stack save stops it.
    if (mode != ndPhotoMode) hideProgress(*this);
    switch (mode) {
        case photoMode: case panoramaMode: case depthPhotoMode: case hdrMode: case videoMode: case dualVideoMode:
        case livePhotoMode:
            // A photo taken during a video leaves the recording's locks.
            unlockControlsUnlessRecording();
            if (auto* label = selfTimerLabel.get()) {
                label->setText(std::string());
                label->setFont(label->font().withSize(150));
            }
            break;
        case ndPhotoMode:
            // The stacked ND frame is the photo; the controls stay locked
            // until its save resets them.
            ndExposure().saveStackedPhoto();
            break;
        default:
            break;
    }
    onMain(*this, captureResetDelay, [](MainView& screen) { screen.updateGalleryThumbnail(); });
}

// ---- the frame path

void MainView::didUpdateHistogramImage(const imageio::Image& image) {
    onMain(*this, 0, [image](MainView& screen) {
        auto* display = screen.histogramDisplay.get();
        if (!display) return;
        display->setImageRef(image);
        display->setNeedsDisplay();
        display->setNeedsLayout();
    });
}

void MainView::measureFrameRate() {
    ++countframe;
    const double now = dispatch::date();
    // No frame lasts over a second, so two without one is a stopped feed:
    // the frames before it over the time away are no rate to show.
    const bool resumed = lastFrameTimeFps > 0 && now - lastFrameTimeFps > 2 * x;
    lastFrameTimeFps = now;
    if (resumed) {
        countframe = 0;
        startTimeFps = now;
        return;
    }
    const double elapsed = now - startTimeFps;
    if (elapsed > x) {
        S::runTimeValues.frameRateText = std::to_string(static_cast<long long>(countframe / elapsed));
        countframe = 0;
        startTimeFps = dispatch::date();
    }
}

void MainView::refreshSaliencyOverlay(const std::optional<SaliencyObservation>& found) {
    onMain(*this, 0, [found](MainView& screen) {
        screen.observation = found;
        screen.refreshSaliencyLayers();
    });
}

// ---- the session

void MainView::sessionWasInterrupted() {
    onMain(*this, 0, [](MainView& screen) {
        if (S::defaultSettings.quorinModeTag.get() == dualVideoMode && screen.resumeSessionButton)
            screen.resumeSessionButton->setHidden(false);
        screen.isSessionInterrupted = true;
    });
}

void MainView::sessionInterruptionEnded() {
    onMain(*this, 0, [](MainView& screen) {
        if (S::defaultSettings.quorinModeTag.get() == dualVideoMode && screen.resumeSessionButton)
            screen.resumeSessionButton->setHidden(false);
        screen.isSessionInterrupted = false;
    });
}

void MainView::scheduleResumeButtonRefresh() {
    onMain(*this, resumeButtonRefreshDelay, [](MainView& screen) {
        if (screen.resumeSessionButton) screen.resumeSessionButton->setHidden(!screen.isSessionInterrupted);
    });
}

void MainView::resumeSessionButtonAction(ui::Object*) {
    if (S::defaultSettings.quorinModeTag.get() == dualVideoMode) {
        onMain(*this, 0, [](MainView& screen) {
            if (screen.multiCameraFeedManager) screen.multiCameraFeedManager->startMultiCamSession();
        });
    } else {
        cameraFeedManager().startSession();
    }
    if (resumeSessionButton) resumeSessionButton->setHidden(true);
}

void MainView::reapplyCameraMode() {
    onMain(*this, 0, [](MainView& screen) { screen.selectCameraMode(S::defaultSettings.quorinModeTag.get()); });
}

// ---- errors, notices and the interface reset

void MainView::showCaptureError(const QuorinError& error) {
    onMain(*this, 0, [message = messageOf(error)](MainView& screen) {
        // A failed photo never finishes: the volume buttons shoot again.
        screen.isVolumeShutterActive = false;
        tellCaptureError(screen, message);
        // The message frees the controls; a recording still running (a
        // dual-video stream, or one a failed photo left alone) keeps them.
        if (isDualRecording(screen) || screen.recording().isRecorderRunning()) screen.setControlsLocked(true);
    });
    onMain(*this, captureResetDelay, [](MainView& screen) {
        // One dual-video stream failing leaves the others recording, with
        // their clock and their locked controls.
        if (isDualRecording(screen)) return;
        // An error that did not end the recording (a photo taken during it
        // failed) leaves it running under its clock and its locks.
        if (screen.recording().isRecorderRunning()) {
            screen.updateGalleryThumbnail();
            hideProgress(screen);
            return;
        }
        resetCaptureUI(screen);
        screen.shutter().endHoldStill();
        // A failed recording ends the record look in every video mode, so
        // the screen never shows a recording that is not running (dual
        // video's shutter shows its own image).
        if (S::defaultSettings.quorinModeTag.get() == dualVideoMode) {
            if (screen.recording().isClockShown()) screen.dualVideo().showRecording(false);
        } else if (screen.recording().isClockShown() || S::defaultSettings.quorinModeTag.get() == slowMotionMode) {
            endRecordLook(screen);
        }
        // ND video's stacked preview ends with its recording too.
        if (S::runTimeValues.isNDVideoRecording.get()) screen.recording().endNDVideoPreview();
    });
}

void MainView::showCaptureWarning(const QuorinError& error) {
    onMain(*this, 0, [error](MainView& screen) {
        if (S::defaultSettings.quorinModeTag.get() == slowMotionMode) {
            screen.showNotificationMessage(localizedText("autoModeSlowMotionFrontCameraWarning"));
            return;
        }
        screen.showNotificationMessage(messageOf(error));
        // The capture manager reset the press's RAW choice to JPEG, unless
        // another format was chosen since.
        if (error.code == 0) screen.settingsMenu().updateFileFormatIcon();
    });
}

void MainView::scheduleCaptureUIReset() {
    onMain(*this, captureResetDelay, [](MainView& screen) {
        if (!isDualRecording(screen)) resetCaptureUI(screen);
    });
}

void MainView::showRecordingIndicator() {
    onMain(*this, 0, [](MainView& screen) { showProgress(screen); });
}

void MainView::setTorchButtonImage(const std::string& imageName) {
    onMain(*this, 0, [imageName](MainView& screen) {
        if (auto* button = screen.torchButton.get())
            button->setBackgroundImage(ui::Image::named(imageName), ui::ControlStates::normal);
    });
}

// ---- frames handed over

void MainView::didCapturePanoramaPhoto(const std::optional<imageio::Image>& image) {
    // A frame that cannot be made still arrives: the panorama waits for it no longer.
    auto redrawn = image ? redrawnForPanorama(*image) : std::nullopt;
    auto jpeg = redrawn ? imageio::jpegData(*redrawn, 0.9) : std::nullopt;
    auto frame = jpeg ? imageio::decodeImage(*jpeg) : std::nullopt;
    if (panoramaControls) panoramaControls->frameArrived(frame);
}

void MainView::didCaptureManualHDRFrame(const std::optional<imageio::Image>& image, double exposureTime, bool saved) {
    foundation::debug("uiimage size : " + (image ? std::to_string(image->size().width) + "x" +
                                                       std::to_string(image->size().height)
                                                 : std::string("nil")));
    hdrBracket_->addFrame(image, exposureTime, saved);
}

void MainView::presentHDREditor(const std::vector<imageio::Image>& bracket, const std::vector<float>& exposureTimes,
                                const foundation::PlistDict& metadata, bool framesSaved) {
    // A bracket that arrives during the quit can no longer be merged: its
    // photo's entry holds the quit until it is kept here, with any single
    // frames collected before it.
    const std::vector<bool> saved(bracket.size(), framesSaved);
    if (WorkLedger::shared().isQuitting()) {
        hdrBracket_->keepFrames(bracket, exposureTimes, metadata, saved);
        hdrBracket_->keepCollectedFrames();
        return;
    }
    // Single frames collected before the HDR type changed are no part of
    // this bracket: they are kept, not dropped.
    hdrBracket_->setAsideCollectedFrames();
    auto editor = hdrBracket_->makeEditor(bracket, exposureTimes, metadata, saved);
    if (editor) hdrBracket_->presentEditor(editor);
}

void MainView::presentPhotoAudioRecorder(const foundation::Data& photoData) {
    hideProgress(*this);
    auto recorder = makeHandOffScreen<PhotoAudioHandOff>("CreatePhotoAudio", [&](PhotoAudioHandOff& handOff) {
        handOff.receivePhoto(photoData, ui::Weak<CreatePhotoAudioDelegate>(this), streoRecording);
    });
    if (!recorder) return;
    recorder->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    present(recorder, true, [] {});
}

// ---- the 10-bit formats

void MainView::didFindHDRVideoFormat(bool) {
    if (auto* button = nsRulerButton1.get()) {
        button->setTitle("HDR", ui::ControlStates::normal);
        setBackgroundNamed(button, "selectionButtonBlack");
        button->setAlpha(1);
    }
    S::defaultSettings.isHDRVideoEnable = true;
}

void MainView::didFindProResFormat(bool) {
    if (!S::defaultSettings.isProResSelected.get()) return;
    if (auto* button = nsRulerButton1.get()) {
        button->setTitle(std::string(), ui::ControlStates::normal);
        setBackgroundNamed(button, "proResOF");
        button->setAlpha(1);
    }
    S::defaultSettings.isProResVideoEnable = true;
}

}  // namespace quorin
