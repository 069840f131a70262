#include "camera_screen/recording_controller.h"

#include <string>

#include "app/core/audio_haptic.h"
#include "app/core/camera_codes.h"
#include "app/core/capture_gate.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "camera_panels/mode_tools.h"
#include "camera_screen/button_images.h"
#include "camera_screen/camera_switch_steps.h"
#include "camera_screen/camera_modes.h"
#include "camera_screen/main_view.h"
#include "camera_screen/nd_exposure_controller.h"
#include "capture/unfinished_recordings.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"
#include "platform/foundation/console.h"
#include "platform/foundation/duration_text.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace S = MainSettings;

namespace {
constexpr const char* clockStartText = "00:00:00";
// A start pressed this soon after a Stop came with it (the second tap of a
// double tap on Stop): as long as the capture side's reset took once.
constexpr double stopSettleSeconds = 0.5;
}  // namespace

RecordingController::RecordingController(MainView& screen) : screen_(screen) {
    // A recorder's hold ends on its own thread; the screen hears it on the main queue.
    ui::Weak<RecordingController> weak(this);
    holdEndedObservation_ = dispatch::NotificationCenter::defaultCenter().addObserver(
        recordingHoldEndedNotification, nullptr, &dispatch::Queue::main(), [weak](const dispatch::Notification&) {
            auto* controller = weak.get();
            if (controller && controller->freeAfterTakes_) controller->screen_.setControlsLocked(false);
        });
    // Held work began or ended (an ND exposure, a bracket's frames): a free
    // that waited follows, and the gated controls look again.
    heldWorkObservation_ = dispatch::NotificationCenter::defaultCenter().addObserver(
        heldWorkChangedNotification, nullptr, &dispatch::Queue::main(), [weak](const dispatch::Notification&) {
            auto* controller = weak.get();
            if (!controller) return;
            if (controller->freeAfterTakes_) controller->screen_.setControlsLocked(false);
            else controller->screen_.applyCaptureGate();
        });
}

RecordingController::~RecordingController() {
    endTake();
    if (recordTimer) recordTimer->invalidate();
    if (recordSecondaryTimer) recordSecondaryTimer->invalidate();
}

void RecordingController::connectPickers(ModeTools& tools) {
    tools.slowMotionList->selectDelegate = static_cast<SlowMotionListDelegate*>(this);
    tools.cameraFramerateList->selectDelegate = static_cast<CameraFramerateListDelegate*>(this);
    tools.timeLapseInterval->selectDelegate = static_cast<TimeLapseIntervalDelegate*>(this);
}

// ---- recorders and the clock's looks

bool RecordingController::runRecorder(QuorinCameraFeedManager& manager, Recorder recorder, bool stopping) {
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
    // A stop only stops: the recording may have ended by itself (its writer
    // failed) while the screen still shows it, and a toggle would then start
    // a new one behind the idle look.
    if (stopping)
        manager.stopMovieFile();
    else
        manager.startOrStopMovieFile();
    return true;
}

void RecordingController::showStopped(bool stopReachedRecorder) {
    if (!stopReachedRecorder) {
        showIdleLook();
        return;
    }
    // The writer is still finishing: the controls and the shutter stay
    // locked until the capture side's reset (saved) or error frees them.
    if (screen_.shutterButton) screen_.shutterButton->setUserInteractionEnabled(false);
    hideClock();
}

void RecordingController::showRecording(bool withSecondary) {
    ui::animate(0.5, [this, withSecondary] {
        screen_.timerView->setAlpha(1);
        if (withSecondary) screen_.secondaryRecordTimerView->setAlpha(1);
        setBackgroundNamed(screen_.shutterButton.get(), "shutterButtonVideoStop");
    });
    // After the clock: the new take, already counted as unfinished, is one
    // that records, not one being saved, and its Stop stays usable.
    screen_.setControlsLocked(true);
}

void RecordingController::showIdleLook() {
    screen_.setControlsLocked(false);
    hideClock();
}

void RecordingController::hideClock() {
    ui::animate(0.5, [this] {
        if (screen_.timerView) screen_.timerView->setAlpha(0);
        setBackgroundNamed(screen_.shutterButton.get(), "shutterButtonVideo");
    });
}

// ---- the record toggles

bool RecordingController::toggleClocked(Recorder chosen) {
    const bool stopping = isClockShown();
    const Recorder recorder = stopping ? takeRecorder_ : chosen;
    const bool ran = runRecorder(screen_.cameraFeedManager(), recorder, stopping);
    screen_.secondaryRecordTimerView->setAlpha(0);
    if (stopping) {
        stopPrimaryClock();
        showStopped(ran);
        return false;
    }
    if (ran) {
        takeRecorder_ = recorder;
        startPrimaryClock();
        showRecording(false);
    }
    return ran;
}

void RecordingController::toggleVideoRecording() {
    const bool manual = S::defaultSettings.isCameraManual.get();
    const bool stopping = isClockShown();
    if (manual) screen_.setZoomPresetButtonsLocked(true);
    // A look is recorded through the writer, which takes the filtered frames.
    bool recording = toggleClocked(S::runTimeValues.isLiveFilterSelected.get() ? Recorder::writer : Recorder::movieFile);
    // A start that did not begin leaves the zoom presets usable; after a stop
    // the saved recording's reset frees them.
    if (manual && !stopping && !recording) screen_.setZoomPresetButtonsLocked(false);
}

void RecordingController::toggleDepthVideoRecording() {
    toggleClocked(S::runTimeValues.isDepthEffectActive.get() ? Recorder::writer : Recorder::movieFile);
}

void RecordingController::toggleTimeLapseRecording() {
    const bool stopping = isClockShown();
    const bool ran = runRecorder(screen_.cameraFeedManager(), Recorder::writer, stopping);
    if (stopping) {
        stopPrimaryClock();
        stopSecondaryClock();
        showStopped(ran);
    } else if (ran) {
        startSecondaryClock(true, static_cast<double>(S::runTimeValues.timeLapseInterval.get()));
        startPrimaryClock();
        showRecording(true);
    }
}

void RecordingController::toggleNDVideoRecording() {
    auto& rt = S::runTimeValues;
    auto& manager = screen_.cameraFeedManager();
    if (isClockShown()) {
        const bool ran = endNDVideoPreview([&] { return runRecorder(manager, Recorder::writer, true); });
        stopPrimaryClock();
        showStopped(ran);
        return;
    }
    rt.isNDVideoRecording = true;
    // The Metal preview shows the stacked frames.
    screen_.setCapturePreviewVisible(false);
    if (!runRecorder(manager, Recorder::writer, false)) {
        rt.isNDVideoRecording = false;
        screen_.setCapturePreviewVisible(true);
        return;
    }
    startPrimaryClock();
    showRecording(false);
}

bool RecordingController::endNDVideoPreview(const std::function<bool()>& stopRecorder) {
    auto& manager = screen_.cameraFeedManager();
    screen_.filmList->selectAnalogTab([](bool) {});
    screen_.setCapturePreviewVisible(true);
    S::runTimeValues.isNDVideoRecording = false;
    const bool ran = stopRecorder ? stopRecorder() : false;
    // No stacked frame outlives the recording.
    screen_.previewMetalView->clear();
    screen_.previewMetalView->setTextureCache(nullptr);
    manager.clearStackedFrame();
    foundation::debug("currentPixelBuffer nil 4");
    screen_.filmList->selectAnalogTab([](bool) {});
    return ran;
}

void RecordingController::toggleSlowMotionRecording() {
    auto& manager = screen_.cameraFeedManager();
    const bool stopping = isClockShown();
    // Without a movie-file output nothing starts, and the look stays idle.
    const bool recorder = manager.movieFileOutput() != nullptr;
    if (recorder && stopping)
        manager.stopMovieFile();
    else if (recorder)
        manager.startOrStopMovieFile();
    if (stopping) {
        stopPrimaryClock();
        // The second box stays, its label emptied.
        stopSecondaryClock();
        showIdleLook();
        return;
    }
    if (!recorder) return;
    startSecondaryClock(false, static_cast<double>(currentSlowMotionFrameRate_ / 30));
    startPrimaryClock();
    showRecording(true);
}

// ---- the take on screen and the gate every press passes

bool RecordingController::letsRecordPress() const {
    // The take on screen still stops with the record button.
    if (take_ || isClockShown()) return true;
    if (WorkLedger::shared().takeUnfinished() || !captureGateLets(CaptureChange::newWork)) return false;
    return !stoppedAt_ || dispatch::now() - *stoppedAt_ >= stopSettleSeconds;
}

void RecordingController::notePress() {
    if (take_ || isClockShown()) stoppedAt_ = dispatch::now();
}

bool RecordingController::mayFreeControls(bool asked) {
    freeAfterTakes_ = asked && WorkLedger::shared().holds(held::controls);
    return !freeAfterTakes_;
}

void RecordingController::beginTake() {
    if (take_) return;
    const auto mode = S::defaultSettings.quorinModeTag.get();
    ui::Weak<RecordingController> weak(this);
    WorkEntry entry;
    entry.kind = WorkKind::take;
    entry.holds = "a recording take";
    // The quit stops the take as the record button would; the recorder's
    // hold then carries it into the library.
    entry.finish = [weak, mode] {
        auto* controller = weak.get();
        if (!controller) return;
        if (controller->isClockShown()) controller->screen_.toggleRecordingOfMode(mode);
        controller->endTake();
    };
    // What was recorded stays in its file, where Recovery lists it.
    entry.keep = [] { return true; };
    take_ = WorkLedger::shared().open(std::move(entry));
}

void RecordingController::endTake() {
    auto take = std::move(take_);
    if (!take) return;
    take->close();
    // The last take may have ended here: a free asked for meanwhile follows.
    if (freeAfterTakes_) {
        ui::Weak<RecordingController> weak(this);
        dispatch::Queue::main().async([weak] {
            auto* controller = weak.get();
            if (controller && controller->freeAfterTakes_) controller->screen_.setControlsLocked(false);
        });
    }
}

// ---- the record clocks: the primary one counts recording seconds, the
// secondary one the length of the movie when that differs (time-lapse,
// slow motion).

bool RecordingController::isClockShown() const { return screen_.timerView && screen_.timerView->alpha() != 0; }

bool RecordingController::isRecorderRunning() const {
    if (screen_.isAudioRecorderRunning()) return true;
    if (!screen_.hasCameraFeedManager()) return false;
    auto& manager = screen_.cameraFeedManager();
    auto movieFile = manager.movieFileOutput();
    return manager.isRecording() || (movieFile && movieFile->isRecording());
}

void RecordingController::startPrimaryClock() {
    beginTake();
    screen_.timerRecordLabel->setText(clockStartText);
    if (recordTimer) recordTimer->invalidate();
    ui::Weak<RecordingController> weak(this);
    recordTimer = dispatch::Timer::scheduled(1.0, true, [weak](dispatch::Timer&) {
        if (auto* controller = weak.get()) controller->updatePrimaryRecordingTimer();
    });
}

void RecordingController::stopPrimaryClock() {
    if (recordTimer) recordTimer->invalidate();
    recordTimer.reset();
    screen_.timerRecordLabel->setText(std::string());
    recordTimerTime_ = 0;
    endTake();
}

void RecordingController::stopSecondaryClock() {
    if (recordSecondaryTimer) recordSecondaryTimer->invalidate();
    recordSecondaryTimer.reset();
    screen_.secondaryTimerRecordLabel->setText(std::string());
    seconderyRecordTimerTime_ = 0;
}

void RecordingController::startSecondaryClock(bool timeLapse, double divider) {
    screen_.secondaryTimerRecordLabel->setText(clockStartText);
    foundation::debug("withDivider : " + std::to_string(divider));
    // Time-lapse keeps every divider-th frame: one movie second per divider
    // seconds at 30 fps. Slow motion plays divider times slower.
    if (!(divider > 0)) {
        foundation::debug("withDivider : no tick for a divider below 1");
        return;
    }
    double interval = timeLapse ? divider : 1.0 / divider;
    if (recordSecondaryTimer) recordSecondaryTimer->invalidate();
    ui::Weak<RecordingController> weak(this);
    recordSecondaryTimer = dispatch::Timer::scheduled(interval, true, [weak](dispatch::Timer&) {
        if (auto* controller = weak.get()) controller->updateSeconderyRecordingTimer();
    });
}

void RecordingController::updatePrimaryRecordingTimer() {
    ++recordTimerTime_;
    screen_.timerRecordLabel->setText(foundation::positionalDurationText(recordTimerTime_));
}

void RecordingController::updateSeconderyRecordingTimer() {
    ++seconderyRecordTimerTime_;
    screen_.secondaryTimerRecordLabel->setText(foundation::positionalDurationText(seconderyRecordTimerTime_));
}

// ---- the controls of the video, time-lapse and ND video modes

void RecordingController::setVideoModeControls(bool visible) {
    setBackgroundNamed(screen_.shutterButton.get(), "shutterButtonVideo");
    if (!visible) {
        ui::animate(0.5, [this] {
            screen_.nsRulerButton1->setAlpha(0);
            screen_.nsRulerButton2->setAlpha(0);
        });
        return;
    }
    screen_.nsRulerButton2->setTitle("30F", ui::ControlStates::normal);
    setBackgroundNamed(screen_.nsRulerButton2.get(), "selectionButtonBlack");
    setBackgroundNamed(screen_.multiPurposeButton.get(), "photoModeOff");
    // The first ruler button waits until a 10-bit or ProRes format is found.
    ui::animate(0.5, [this] {
        screen_.nsRulerButton1->setAlpha(0);
        screen_.nsRulerButton2->setAlpha(1);
        screen_.multiPurposeButton->setAlpha(1);
        screen_.menuButtonLeftConstraits->setPriority(250);
        screen_.menuButtonLeftConstraits2->setPriority(750);
    });
}

void RecordingController::prepareTimeLapseControls() {
    setBackgroundNamed(screen_.shutterButton.get(), "shutterButtonVideo");
    // The titles start at the bar's default whatever interval is kept.
    screen_.nsRulerButton2->setTitle("5S", ui::ControlStates::normal);
    screen_.nsRulerButton1->setTitle("5S", ui::ControlStates::normal);
    setBackgroundNamed(screen_.nsRulerButton2.get(), "selectionButtonBlack");
    setBackgroundNamed(screen_.multiPurposeButton.get(), "photoModeOff");
    ui::animate(0.5, [this] {
        screen_.nsRulerButton1->setAlpha(0);
        screen_.nsRulerButton2->setAlpha(1);
    });
}

void RecordingController::prepareNDVideoControls() {
    screen_.secondaryRecordTimerView->setAlpha(0);
    setBackgroundNamed(screen_.shutterButton.get(), "shutterButtonVideo");
    setBackgroundNamed(screen_.multiPurposeButton.get(), "photoModeOff");
    // The ruler buttons titled with the frame count and seconds, shown.
    screen_.ndExposure().setNDRulerButtonsVisible(true);
}

// ---- the pickers' answers

void RecordingController::didSelectTimeLapseInterval(int interval) {
    foundation::debug("didselectTimeLapseInterval : " + std::to_string(interval));
    if (interval < 1) {
        foundation::debug("didselectTimeLapseInterval : ignored, below 1");
        return;
    }
    S::runTimeValues.timeLapseInterval = interval;
    screen_.nsRulerButton2->setTitle(std::to_string(interval) + "S", ui::ControlStates::normal);
}

void RecordingController::didselectCameraFramerateListValue(float fps) {
    foundation::debug("didselectCameraFramerateListValue : " + std::to_string(fps));
    auto& rt = S::runTimeValues;
    rt.frameRateText = wholeNumberText(fps);
    rt.selectedFrameRate = fps;
    auto& manager = screen_.cameraFeedManager();
    manager.setFrameRate(fps);
    // A chosen rate leaves 10-bit HDR video; the screen's toggle stays as it is.
    S::defaultSettings.isHDRVideoEnable = false;
    manager.setHDRVideo(false);
    setBackgroundNamed(screen_.nsRulerButton1.get(), "selectionButtonBlack");
    screen_.nsRulerButton2->setTitle(wholeNumberText(rt.selectedFrameRate.get()) + "F", ui::ControlStates::normal);
}

// ---- slow motion: the bar's choice becomes a session preset and a frame rate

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

void RecordingController::didselectSlowMotionMode(int code) {
    foundation::debug("didselectSlowMotionMode");
    screen_.setControlsLocked(false);
    const auto choice = slowMotionChoice(code);
    S::runTimeValues.frameRateText = std::to_string(choice.frameRate);
    currentSlowMotionFrameRate_ = choice.frameRate;
    if (screen_.nsRulerButton2)
        screen_.nsRulerButton2->setTitle(std::to_string(choice.frameRate) + "F", ui::ControlStates::normal);
    ui::Weak<RecordingController> weak(this);
    auto* manager = &screen_.cameraFeedManager();
    manager->applyPhotoConfiguration(
        choice.preset, [weak, manager, choice](capture::Dimensions size, std::optional<double> highestRate) {
            finishSlowMotionPreset(weak, *manager, size, highestRate, choice);
        });
}

void RecordingController::finishSlowMotionPreset(ui::Weak<RecordingController> controller,
                                                 QuorinCameraFeedManager& manager, capture::Dimensions size,
                                                 std::optional<double> highestRate, SlowMotionChoice choice) {
    S::runTimeValues.sessionPreset = std::string(capture::name(choice.preset));
    manager.setVideoBufferSize(false);
    if (!size.isZero())
        S::runTimeValues.resolutionText = std::to_string(size.width) + "x" + std::to_string(size.height);
    const bool setRate = highestRate.has_value();
    dispatch::Queue::main().async([controller, setRate, rate = choice.frameRate] {
        auto* target = controller.get();
        if (!target) return;
        if (setRate) target->screen_.cameraFeedManager().setFrameRate(static_cast<double>(rate));
        target->screen_.setBlurVisible(false);
    });
}

// ---- the video preset the quality submenu chooses

void RecordingController::didSelectVideoPreset(int presetId) {
    if (screen_.audioHaptic) screen_.audioHaptic->startContinuousPlayer();
    if (screen_.filmList) screen_.filmList->selectAnalogTab([](bool) {});
    if (const char* icon = videoPresetIcon(presetId)) {
        if (auto* button = screen_.videoQualityButton.get())
            button->setImage(ui::Image::named(icon), ui::ControlStates::normal);
        S::defaultSettings.selectedVideoPresetId = presetId;
    }
    saveSettings();
    // A new preset starts in standard range; HDR video is chosen again.
    S::defaultSettings.isHDRVideoEnable = false;
    screen_.cameraFeedManager().setHDRVideo(false);
    if (screen_.nsRulerButton1)
        screen_.nsRulerButton1->setBackgroundImage(ui::Image::named("selectionButtonBlack"), ui::ControlStates::normal);
    applySelectedVideoPreset();
}

void RecordingController::applySelectedVideoPreset() {
    if (S::defaultSettings.quorinModeTag.get() != videoMode) return;
    const capture::SessionPreset preset = videoSessionPreset(S::defaultSettings.selectedVideoPresetId.get());
    auto& values = S::runTimeValues;
    // The wide camera in use already keeps its zoom: only a camera change
    // takes the screen back to 1x.
    const auto* device = screen_.activeVideoDevice();
    const bool cameraChanges = !device || device->deviceType() != capture::DeviceType::builtInWideAngleCamera ||
                               device->position() != capture::DevicePosition::back;
    values.isFrontCameraSelected = false;
    values.currentCameraCode = storedCode(CameraCode::backWideAngle);
    values.sessionPreset = capture::name(preset);
    ui::Weak<RecordingController> weak(this);
    screen_.cameraFeedManager().selectCamera(
        capture::DeviceType::builtInWideAngleCamera, capture::DevicePosition::back, [weak, preset, cameraChanges](bool) {
            if (auto* controller = weak.get()) controller->finishVideoPreset(preset, cameraChanges);
        });
}

// The wide camera came: the screen follows it as after any camera change,
// then the session takes the preset.
void RecordingController::finishVideoPreset(capture::SessionPreset preset, bool cameraChanged) {
    if (cameraChanged) finishCameraSwitch(screen_, {CameraCode::backWideAngle});
    S::runTimeValues.isDepthOfFieldOn = false;
    if (auto* dof = screen_.dofButton.get()) dof->setImage(ui::Image::named("doficonOff"), ui::ControlStates::normal);
    ui::Weak<RecordingController> weak(this);
    screen_.cameraFeedManager().applyPhotoConfiguration(
        preset, [weak, preset](capture::Dimensions size, std::optional<double> maxFrameRate) {
            // On the session queue: the screen is reached through the main queue.
            S::runTimeValues.sessionPreset = capture::name(preset);
            auto* controller = weak.get();
            if (!controller) return;
            auto& manager = controller->screen_.cameraFeedManager();
            manager.setVideoBufferSize(false);
            if (!size.isZero())
                S::runTimeValues.resolutionText = std::to_string(size.width) + "x" + std::to_string(size.height);
            if (maxFrameRate) {
                double top = *maxFrameRate;
                dispatch::Queue::main().async([weak, top] {
                    auto* shown = weak.get();
                    if (!shown) return;
                    auto& tools = shown->screen_.modeTools;
                    if (tools && tools->cameraFramerateList)
                        tools->cameraFramerateList->setRange(1, static_cast<float>(top), 1, 30);
                    shown->screen_.cameraFeedManager().setFrameRate(30);
                });
            }
            controller->screen_.setBlurVisible(false);
            manager.setMovieOutput(false);
        });
}

}  // namespace quorin
