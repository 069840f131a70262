// Focus, exposure and zoom by touch: the point requests run on the capture
// manager's session queue between a lock and an unlock of the camera; the
// focus ruler follows the lens on the main queue; a pinch multiplies the
// zoom reached by the previous one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_panels/exposure_panel.h"
#include "camera_screen/main_view.h"
#include "capture/preview_view.h"
#include "capture/quorin_camera_feed_manager.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/capture_input.h"
#include "platform/capture/device_format.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"

namespace quorin {
namespace {

namespace S = MainSettings;
constexpr double tapAnimation = 0.5;
constexpr double refusedZoomFade = 0.55;
// Upper limit for a pinch whatever the format allows, and the only one when the camera has no
// active format.
constexpr double maximumZoom = 100;

// A value as the rulers show it: printed with two decimals and read back.
float twoDecimals(double value) {
    // The round trip drops the digits beyond two decimals: 1.23456 prints as "1.23" and comes back
    // as the float nearest to 1.23. The buffer is ample for the values passed here, lens positions
    // and zoom factors up to 100.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return std::strtof(text, nullptr);
}

// What one request asks of the camera; an empty mode leaves that side alone.
struct PointRequest {
    std::optional<capture::FocusMode> focus;
    std::optional<capture::ExposureMode> exposure;
    // Applied even if the camera supports neither requested mode, since it is set outside both
    // checks.
    bool monitor = true;
    ui::Point point;
};

}  // namespace

// True as soon as one of the four effects is on. The tap handler uses it to require a camera
// before it places the markers.
bool MainView::isMetalPreviewInUse() const {
    const auto& rt = S::runTimeValues;
    return rt.isLiveFilterSelected.get() || rt.isDepthEffectActive.get() || rt.isNDCaptureRunning.get() ||
           rt.isNDVideoRecording.get();
}

// Returns a point in the camera's own 0-to-1 coordinates, not in view points; without a preview
// view that is the centre of the picture.
ui::Point MainView::devicePointAt(const ui::GestureRecognizer& recognizer) const {
    // The preview layer converts points of its own view, so the location is
    // read there, whatever inset the framed preview has.
    if (!previewView) return {0.5, 0.5};
    return previewView->previewLayer().captureDevicePointOfInterestForPoint(recognizer.location(previewView.get()));
}

// The shared path of the three point calls below. The kind decides which mode is filled in: for a
// focus request the exposure stays empty, so the placeholder mode its caller passes never reaches
// the camera, and the other way round.
void MainView::requestPoint(const PointRequestKind kind, capture::FocusMode focusMode,
                            capture::ExposureMode exposureMode, bool monitor, ui::Point devicePoint) {
    PointRequest request{kind != PointRequestKind::exposure ? std::optional(focusMode) : std::nullopt,
                         kind != PointRequestKind::focus ? std::optional(exposureMode) : std::nullopt, monitor,
                         devicePoint};
    auto& manager = cameraFeedManager();
    ui::Weak<MainView> self(this);
    // The block may run after the screen has gone, so the screen is held weakly. The manager is
    // held by reference and has to outlive the blocks queued here.
    manager.sessionQueue().async([&manager, request, self] {
        // Read inside the block, so the request goes to the camera in use when it runs, even if
        // the camera changed after the tap.
        auto input = manager.videoDeviceInput();
        if (!input || !input->device()) return;
        auto device = input->device();
        // The camera accepts these settings only while locked. A failed lock leaves nothing to
        // unlock, hence the plain return.
        if (auto error = device->lockForConfiguration()) {
            foundation::error("Could not lock device for configuration: " + error->text());
            return;
        }
        // The user's focus lock drops only the focus half; exposure below still follows the point.
        // The point is set before the mode because in AVFoundation a new point alone starts
        // nothing: setting the mode does.
        if (request.focus && !S::defaultSettings.isFocusLocked && device->isFocusPointOfInterestSupported() &&
            device->isFocusModeSupported(*request.focus)) {
            (void)device->setFocusPointOfInterest(request.point);
            (void)device->setFocusMode(*request.focus);
            // Moves the ruler on the main queue. The lens position is read when that block runs,
            // not at the moment of the request.
            dispatch::Queue::main().async([self, device] {
                if (auto* screen = self.get()) screen->showLensPositionOnRuler(*device);
            });
        }
        if (request.exposure && device->isExposurePointOfInterestSupported() &&
            device->isExposureModeSupported(*request.exposure)) {
            (void)device->setExposurePointOfInterest(request.point);
            (void)device->setExposureMode(*request.exposure);
        }
        (void)device->setSubjectAreaChangeMonitoringEnabled(request.monitor);
        // Nothing returns between the successful lock and here, so each lock is matched by one
        // unlock. An early return added above would have to unlock too.
        device->unlockForConfiguration();
    });
}

void MainView::focusAndExposeAtPoint(capture::FocusMode focusMode, capture::ExposureMode exposureMode, bool monitor,
                                     ui::Point devicePoint) {
    foundation::debug("focus and exposure");
    requestPoint(PointRequestKind::both, focusMode, exposureMode, monitor, devicePoint);
}

// The locked exposure mode only fills the parameter; requestPoint discards it for this kind.
void MainView::focusAtPoint(capture::FocusMode focusMode, bool monitor, ui::Point devicePoint) {
    foundation::debug("focus");
    requestPoint(PointRequestKind::focus, focusMode, capture::ExposureMode::locked, monitor, devicePoint);
}

void MainView::exposeAtPoint(capture::ExposureMode exposureMode, bool monitor, ui::Point devicePoint) {
    foundation::debug("focus and exposure");
    requestPoint(PointRequestKind::exposure, capture::FocusMode::locked, exposureMode, monitor, devicePoint);
}

void MainView::showLensPositionOnRuler(const capture::CaptureDevice& device) {
    const float lens = device.lensPosition();
    foundation::debug("device.lensPosition : " + std::to_string(lens));
    if (exposurePanel && exposurePanel->manualFocusList) exposurePanel->manualFocusList->selectDirectly(twoDecimals(lens), false);
}

// Closes the film list and the exposure panel, moves the markers to the tap, then asks the camera
// for focus and exposure there. The tap is read twice, in the container for the markers and in the
// preview for the camera, since the two views can have different origins.
void MainView::focusAndExposeTap(ui::GestureRecognizer& recognizer) {
    S::runTimeValues.isFilmPanelOpen = false;
    ui::animate(tapAnimation, [this] {
        if (filmListHeight) filmListHeight->setConstant(0);
        if (exposurePanelBottom) exposurePanelBottom->setConstant(0);
        view().layoutIfNeeded();
    });
    // With the Metal preview in use and no camera connected, the tap ends here: panels closed,
    // markers unmoved.
    if (isMetalPreviewInUse()) {
        auto input = cameraFeedManager().videoDeviceInput();
        if (!input || !input->device()) return;
    }
    // The indicators live in the preview container: their place is read there.
    const ui::Point marker = recognizer.location(previewContainer.get());
    const ui::Point devicePoint = devicePointAt(recognizer);
    ui::animate(tapAnimation, [this, marker] {
        // The tap becomes the icons' top left corner, not their centre. A tap at (100, 200) puts
        // the 50-point icons at (100, 200) and the buttons, which keep their own size, at (90,
        // 190).
        for (auto* icon : {focusIcon.get(), exposureTapIcon.get()}) {
            icon->setFrame({marker.x, marker.y, 50, 50});
            icon->setAlpha(1);
        }
        for (auto* button : {focusIconButton.get(), exposureTapIconButton.get()}) {
            auto frame = button->frame();
            button->setFrame({marker.x - 10, marker.y - 10, frame.width(), frame.height()});
            button->setAlpha(1);
        }
    });
    focusAndExposeAtPoint(capture::FocusMode::autoFocus, capture::ExposureMode::continuousAutoExposure, true,
                          devicePoint);
}

// Hides the four markers and goes back to the centre point. Exposure is asked for with autoExpose
// here, where a tap asks for the continuous mode.
void MainView::focusActionWithSender(ui::Object*) {
    ui::animate(tapAnimation, [this] {
        for (ui::View* indicator : std::initializer_list<ui::View*>{focusIcon.get(), exposureTapIcon.get(),
                                                                    focusIconButton.get(), exposureTapIconButton.get()})
            indicator->setAlpha(0);
    });
    // Automatic focus and exposure again, metered over the whole picture.
    focusAndExposeAtPoint(capture::FocusMode::autoFocus, capture::ExposureMode::autoExpose, true, {0.5, 0.5});
}

void MainView::pincgGesture(ui::GestureRecognizer& recognizer) {
    if (S::defaultSettings.selectedFlashModeId == 7) return;
    auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(&recognizer);
    auto input = cameraFeedManager().videoDeviceInput();
    if (!pinch || !input || !input->device()) return;
    double formatMaximum = maximumZoom;
    if (auto format = input->device()->activeFormat()) formatMaximum = format->videoMaxZoomFactor;
    // The gesture's scale starts from 1 at each pinch, so it multiplies the zoom left by the last
    // one: after a pinch that ended at 2, a scale of 1.5 gives 3.
    double factor = pinch->scale() * lastZoomFactor;
    if (!(factor >= 1)) factor = 1;  // also a scale that is not a number
    // The lowest of the three limits wins: 150 with a format maximum of 16 gives 16. A format
    // maximum below 1 counts as 1, so the result stays at 1 or above.
    factor = std::min({factor, maximumZoom, std::max(1.0, formatMaximum)});
    switch (recognizer.state()) {
    case ui::GestureState::began:
    // lastZoomFactor is left alone during the gesture. The scale already covers the whole pinch,
    // so storing each step would multiply it in again.
    case ui::GestureState::changed:
        applyZoomFactor(factor);
        if (exposurePanel && exposurePanel->ManualZoomList)
            exposurePanel->ManualZoomList->selectDirectly(twoDecimals(factor), false);
        foundation::debug("changed");
        break;
    case ui::GestureState::ended:
        foundation::debug("ended");
        lastZoomFactor = factor;
        applyZoomFactor(factor);
        break;
    default:
        break;
    }
}

// Each pinch step passes through here. For file formats 3 and 4 the zoom is not touched, and the
// message about it appears only when isInfoOn is set.
void MainView::applyZoomFactor(double factor) {
    const auto format = S::defaultSettings.selectedFileFormatId.get();
    if (format == 3 || format == 4) {
        // RAW captures keep the lens at 1x.
        const std::string text = LocalizationTool().lookupLocalizedString("bayerRawZoomError");
        setControlsLocked(false);
        if (doNotShowThisMessageAgain) doNotShowThisMessageAgain->setHidden(false);
        if (dontShowThisMessageAgainIcon) dontShowThisMessageAgainIcon->setHidden(false);
        if (!S::defaultSettings.isInfoOn) return;
        // The running timer is stopped before the new text fades in; the next one starts in the
        // animation's completion, so its time counts from the end of the fade.
        if (infoTimer) infoTimer->invalidate();
        ui::Weak<MainView> self(this);
        ui::animate(
            refusedZoomFade, [self, text] { if (auto* s = self.get()) s->showInfoText(text); },
            [self](bool) { if (auto* s = self.get()) s->startInfoTimer(); });
        return;
    }
    setZoomFactor(factor);
}

}  // namespace quorin
