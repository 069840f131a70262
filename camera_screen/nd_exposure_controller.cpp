#include "camera_screen/nd_exposure_controller.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/view_helpers.h"
#include "camera_panels/mode_tools.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "camera_screen/shutter_controller.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"
#include "platform/foundation/console.h"
#include "platform/pix/pixel_buffer.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {

namespace S = MainSettings;

constexpr double kNDAnimation = 0.5;
constexpr double kNDTick = 1.0;
constexpr double kBlinkDuration = 0.25;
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

NDExposureController::NDExposureController(MainView& screen) : screen_(screen) {}

NDExposureController::~NDExposureController() {
    if (ndTimer) ndTimer->invalidate();
}

void NDExposureController::connectRulers(ModeTools& tools) {
    if (auto* list = tools.ndFrameList.get()) list->selectDelegate = static_cast<NDFrameListDelegate*>(this);
    if (auto* list = tools.ndSecondsList.get()) list->selectDelegate = static_cast<NDsecondsListDelegate*>(this);
}

void NDExposureController::setNDRulerButtonsVisible(bool visible) {
    MainView& screen = screen_;
    if (visible) {
        const auto& settings = S::defaultSettings;
        setTitle(screen.nsRulerButton1.get(),
                 wholeNumberText(onRuler(settings.selectedNDFrameValue.get(), kFrameRuler)) + "F");
        setTitle(screen.nsRulerButton2.get(), wholeNumberText(onRuler(settings.selectedNDsecondValue.get(), kSecondsRuler)));
        setBackgroundNamed(screen.nsRulerButton1.get(), "selectionButtonBlack");
        setBackgroundNamed(screen.nsRulerButton2.get(), "selectionButtonBlack");
        ui::animate(kNDAnimation, [&screen] {
            screen.setOutletAlpha(screen.nsRulerButton1.get(), 1);
            screen.setOutletAlpha(screen.nsRulerButton2.get(), 1);
        });
        return;
    }
    ui::animate(kNDAnimation, [this, &screen] {
        for (ui::View* v : std::initializer_list<ui::View*>{screen.nsRulerButton1.get(), screen.nsRulerButton2.get(),
                                                            screen.multiPurposeButton.get(),
                                                            screen.progressLoaderView.get()})
            screen.setOutletAlpha(v, 0);
        placeMenuButtonBesideStop(false);
    });
}

void NDExposureController::placeMenuButtonBesideStop(bool beside) {
    for (auto [constraint, priority] : {std::pair{screen_.menuButtonLeftConstraits.get(), beside ? 250.0f : 750.0f},
                                        std::pair{screen_.menuButtonLeftConstraits2.get(), beside ? 750.0f : 250.0f}}) {
        if (!constraint) continue;
        constraint->setPriority(priority);
        constraint->setActive(true);
    }
}

void NDExposureController::didSelectNDFrameValue(float frames) {
    setTitle(screen_.nsRulerButton1.get(), wholeNumberText(onRuler(frames, kFrameRuler)) + "F");
    S::defaultSettings.selectedNDFrameValue = frames;
    saveSettings();
    screen_.cameraFeedManager().setFrameRate(frames);
}

void NDExposureController::didSelectNDSecondsValue(float seconds) {
    setTitle(screen_.nsRulerButton2.get(), wholeNumberText(onRuler(seconds, kSecondsRuler)));
    S::defaultSettings.selectedNDsecondValue = seconds;
    saveSettings();
}

void NDExposureController::showNDSelectionMenu() { screen_.setOutletAlpha(screen_.NDSelectionMenu.get(), 1); }

void NDExposureController::hideNDSelectionMenu() { screen_.setOutletAlpha(screen_.NDSelectionMenu.get(), 0); }

void NDExposureController::selectShutterType(int tag) {
    MainView& screen = screen_;
    // Refused now rather than at the exposure's end, which would throw the
    // stack away.
    if (screen.shutter().refusesRawAtZoom()) {
        ui::animate(kNDAnimation, [this] { hideNDSelectionMenu(); });
        return;
    }
    screen.setCapturePreviewVisible(false);
    S::runTimeValues.isNDCaptureRunning = true;
    ui::animate(kNDAnimation, [this] { hideNDSelectionMenu(); });
    if (auto* loader = screen.bulbShutterLoader.get()) startRotationAnimation(*loader);
    screen.setControlsLocked(true);
    setBackgroundNamed(screen.multiPurposeButton.get(), "ndStopIcon");
    ui::animate(kNDAnimation, [this, &screen] {
        screen.setOutletAlpha(screen.multiPurposeButton.get(), 1);
        screen.setOutletAlpha(screen.progressLoaderView.get(), 1);
        placeMenuButtonBesideStop(true);
        screen.view().layoutIfNeeded();
    });
    auto* progress = screen.progressLoaderView.get();
    auto* digits = screen.progressLoaderLabel.get();
    holdStackInLedger();
    if (tag == kBulbTag) {
        if (progress) progress->setUserInteractionEnabled(false);
        bulbActive_ = true;
        screen.setOutletAlpha(digits, 0);
        return;
    }
    if (tag < 1 || tag > 3) return;
    if (progress) progress->setUserInteractionEnabled(true);
    screen.setOutletAlpha(digits, 1);
    selectedNDTime = ndTime = kTimedSeconds[tag - 1];
    if (digits) digits->setText(wholeNumberText(ndTime));
    screen.setControlsLocked(true);
    // The shutter stays usable during the countdown, so the menu can be
    // chosen from again: the new countdown replaces the running one, which
    // would otherwise keep taking photos out of the stop button's reach.
    startCountdown();
}

bool NDExposureController::isCountingDown() const { return ndTimer && ndTimer->isValid(); }

bool NDExposureController::isNDStackingActive() { return S::runTimeValues.isNDCaptureRunning.get(); }

void NDExposureController::startCountdown() {
    if (ndTimer) ndTimer->invalidate();
    ui::Weak<NDExposureController> weak(this);
    ndTimer = dispatch::Timer::scheduled(kNDTick, true, [weak](dispatch::Timer&) {
        if (auto* controller = weak.get()) controller->updateNDTimer();
    });
}

void NDExposureController::updateNDTimer() {
    auto* digits = screen_.progressLoaderLabel.get();
    ndTime -= 1;
    if (digits) digits->setText(wholeNumberText(ndTime));
    if (ndTime != 0) return;
    if (ndTimer) ndTimer->invalidate();
    ndTime = selectedNDTime;
    takeStackedPhoto();
    if (digits) digits->setText(wholeNumberText(ndTime));
    screen_.setControlsLocked(true);
    startCountdown();
}

void NDExposureController::takeBulbPhoto() { takeStackedPhoto(); }

void NDExposureController::holdStackInLedger() {
    finishingForQuit_ = false;
    if (holdsStackInLedger()) return;
    // A photo of an earlier exposure that never came (its still failed)
    // holds nothing of this one.
    photosUnsaved_ = 0;
    stackAtStop_.reset();
    ui::Weak<NDExposureController> weak(this);
    stackTicket_ = WorkLedger::shared().open(WorkEntry{
        WorkKind::ndPhoto, {}, "the ND exposure's stack",
        [weak] {
            if (auto* nd = weak.get()) nd->finishForQuit();
        },
        [weak] {
            auto* nd = weak.get();
            return !nd || nd->keepStackForQuit();
        }});
}

void NDExposureController::finishForQuit() {
    // No further cycle: this photo is the exposure's last.
    if (ndTimer) ndTimer->invalidate();
    bulbActive_ = false;
    finishingForQuit_ = true;
    // A photo already taken (a cycle's end, a press) holds the stack so
    // far: its save ends the exposure.
    if (photosUnsaved_ > 0) return;
    // A photo the shutter would refuse never comes: the stack is kept now
    // rather than at the quit's bound.
    if (screen_.shutter().refusesRawAtZoom()) {
        keepStackForQuit();
        return;
    }
    takeStackedPhoto();
}

bool NDExposureController::keepStackForQuit() {
    const auto kept = screen_.cameraFeedManager().keepCurrentFrame();
    if (kept) foundation::print("Quitting during an ND exposure: its stack so far is kept as " + kept->filename().string());
    endExposure();
    return kept.has_value();
}

void NDExposureController::saveStackedPhoto() {
    // The save is work of its own: a quit waits for it.
    auto ticket = WorkLedger::shared().open(WorkEntry{WorkKind::photo, {}, "the ND photo", {}, [] { return false; }});
    ui::Weak<NDExposureController> weak(this);
    auto saved = [weak, ticket] {
        dispatch::Queue::main().async([weak, ticket] {
            if (auto* nd = weak.get()) nd->stackedPhotoSaved();
        });
    };
    auto& manager = screen_.cameraFeedManager();
    if (stackAtStop_)
        manager.saveStackedFrame(stackAtStop_, std::move(saved));
    else
        manager.saveCurrentFrame(std::move(saved));
}

void NDExposureController::stackedPhotoSaved() {
    if (photosUnsaved_ > 0) --photosUnsaved_;
    if (photosUnsaved_ > 0) return;
    stackAtStop_.reset();
    if (finishingForQuit_) return endExposure();
    // Stopped while the still was in the camera: its spinner ends with the save.
    if (!holdsStackInLedger() && S::defaultSettings.quorinModeTag.get() == ndPhotoMode) {
        screen_.setOutletAlpha(screen_.progressLoaderView.get(), 0);
        if (auto* loader = screen_.bulbShutterLoader.get()) stopRotationAnimation(*loader);
    }
}

void NDExposureController::takeStackedPhoto() {
    foundation::debug("takeNDPhoto");
    playCaptureBlink();
    if (screen_.shutter().refusesRawAtZoom()) return;
    ++photosUnsaved_;
    screen_.shutter().takePhoto();
}

void NDExposureController::endExposure() {
    MainView& screen = screen_;
    // A photo still in the camera (taken at once before Stop, or by the
    // cycle that ended with it) is of the stack as it is now, before the
    // preview's return clears it.
    if (photosUnsaved_ > 0 && !stackAtStop_) stackAtStop_ = screen.cameraFeedManager().currentPixelBuffer();
    ui::animate(kNDAnimation, [this, &screen] {
        screen.setOutletAlpha(screen.multiPurposeButton.get(), 0);
        screen.setOutletAlpha(screen.progressLoaderView.get(), 0);
        placeMenuButtonBesideStop(false);
        screen.view().layoutIfNeeded();
    });
    if (auto* loader = screen.bulbShutterLoader.get()) stopRotationAnimation(*loader);
    bulbActive_ = false;
    if (ndTimer) ndTimer->invalidate();
    if (auto* digits = screen.progressLoaderLabel.get()) digits->setText(std::string());
    screen.setCapturePreviewVisible(true);
    // The exposure's entry goes before the free: it holds the controls.
    stackTicket_.reset();
    screen.setControlsLocked(false);
    S::runTimeValues.isNDCaptureRunning = false;
    if (auto* metal = screen.previewMetalView.get()) {
        metal->setPixelBuffer(nullptr);
        metal->setTextureCache(nullptr);
    }
    foundation::debug("currentPixelBuffer nil 3");
    screen.cameraFeedManager().clearStackedFrame();
    if (auto* looks = screen.filmList.get()) looks->selectAnalogTab({});
    finishingForQuit_ = false;
}

void NDExposureController::playCaptureBlink() {
    ui::Weak<MainView> weak(&screen_);
    dispatch::Queue::main().async([weak] {
        auto* screen = weak.get();
        if (!screen) return;
        ui::View* shown = screen->isMetalPreviewInUse() ? static_cast<ui::View*>(screen->previewMetalView.get())
                                                         : screen->previewView.get();
        if (!shown) return;
        shown->setAlpha(0);
        ui::animate(kBlinkDuration, [shown] { shown->setAlpha(1); });
    });
}

}  // namespace quorin
