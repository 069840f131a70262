// The front / back camera switch (the camera button and the watch), which
// the capture gate lets through only when no capture holds the camera. The
// blur covers the preview from the request until the manager answers; a
// camera the manager could not open leaves the screen claiming the camera
// it still has.
#include <functional>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/camera_switch_steps.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/capture/capture_output.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

namespace S = MainSettings;
using capture::DevicePosition;
using capture::DeviceType;

std::string localized(const char* key) { return LocalizationTool::shared().lookupLocalizedString(key); }

void refreshPhotoDimensions(QuorinCameraFeedManager& manager) { manager.updateMaxPhotoDimensions(); }

// The answer of one request: on success the common steps; on failure the
// warning `failureKey` (the blur stays), or without one the blur goes and
// nothing else changes.
std::function<void(bool)> switchAnswer(MainView& screen, SwitchedTo to, const char* failureKey) {
    ui::Weak<MainView> weak(&screen);
    return [weak, to = std::move(to), failureKey](bool selected) {
        auto* live = weak.get();
        if (!live) return;
        if (selected) return finishCameraSwitch(*live, to);
        if (failureKey) live->showErrorMessage(localized(failureKey));
        else live->setBlurVisible(false);
    };
}

}  // namespace

void finishCameraSwitch(MainView& screen, const SwitchedTo& to, const std::function<void()>& afterBlur) {
    auto& rt = S::runTimeValues;
    screen.setBlurVisible(false);
    if (afterBlur) afterBlur();
    currentZoomFactor = 1;
    setCurrentCameraType(to.code);
    rt.isFrontCameraSelected = to.trueDepthFront;
    if (auto* zoom = screen.exposurePanel ? screen.exposurePanel->ManualZoomList.get() : nullptr)
        zoom->selectDirectly(1.0f, false);
    screen.exposurePanelController().closeAfterLensSwitch();
    screen.exposurePanelController().followCameraInUse();
    if (auto* panel = screen.exposurePanel.get()) {
        panel->configureZoomPresets();
        // The back camera come, at 1x, is marked: a mark from before the
        // front camera would name a lens or zoom no longer in use.
        if (to.code == CameraCode::dual) panel->selectTeleZoomPreset();
        else if (to.code != CameraCode::front) panel->selectWideZoomPreset();
    }
    if (auto* preview = screen.previewMetalView.get()) {
        preview->setMirroring(to.code == CameraCode::front);
        preview->setTextureCache(nullptr);
    }
    if (to.last) to.last(screen.cameraFeedManager());
}

void MainView::switchFrontBackCamera() {
    // The screen's button and the watch's key alike: no camera change under
    // a capture that holds the camera (a take, whose Stop would then miss
    // it, an ND exposure, a bracket's frames) or under the screen's lock.
    if (!accepts(CaptureChange::camera)) return;
    auto& rt = S::runTimeValues;
    const auto mode = S::defaultSettings.quorinModeTag.get();
    if (mode == dualVideoMode) {
        dualVideo().togglePiP();
        return;
    }
    setBlurVisible(true);
    foundation::debug("MainSettings.defaultSettings.quorinModeTag : " + std::to_string(mode));
    if (!isDepthMode(mode) && filmList) filmList->selectAnalogTab({});
    auto& manager = cameraFeedManager();
    if (rt.isDepthOfFieldOn.get()) {
        rt.isDepthOfFieldOn = false;
        rt.isFrontCameraSelected = false;
        setImageNamed(dofButton.get(), "doficonOff");
        if (const auto& output = manager.videoDataOutput()) {
            if (auto connections = output->connections(); !connections.empty())
                connections.front()->setVideoOrientation(capture::VideoOrientation::portrait);
        }
    }
    const bool front = currentCameraType() == CameraCode::front;
    if (front && isDepthMode(mode)) {
        // The dual-wide camera, else the dual camera.
        foundation::debug("frontBackSwitch 1");
        ui::Weak<MainView> weak(this);
        auto dualWide = [weak](bool selected) {
            auto* screen = weak.get();
            if (!screen) return;
            if (selected) {
                finishCameraSwitch(*screen, {CameraCode::dualWide}, [] { foundation::debug("frontBackSwitch 2"); });
                foundation::debug("frontBackSwitch 3");
                return;
            }
            screen->showErrorMessage(localized("cannotconnectDualWideCamera"));
            screen->cameraFeedManager().selectCamera(
                DeviceType::builtInDualCamera, DevicePosition::back,
                switchAnswer(*screen, {CameraCode::dual, false, refreshPhotoDimensions}, "cannotconnectDualCameraWarning"));
        };
        manager.selectCamera(DeviceType::builtInDualWideCamera, DevicePosition::back, dualWide);
    } else if (front) {
        manager.selectCamera(DeviceType::builtInWideAngleCamera, DevicePosition::back,
                             switchAnswer(*this, {CameraCode::backWideAngle, false, refreshPhotoDimensions}, nullptr));
    } else if (isDepthMode(mode)) {
        manager.selectCamera(
            DeviceType::builtInTrueDepthCamera, DevicePosition::front,
            switchAnswer(*this, {CameraCode::front, true, [](auto& m) { m.setPhotoQualityPrioritization(0); }},
                         "cannotconnectTrueDepthCameraWarning"));
    } else {
        manager.selectCamera(DeviceType::builtInWideAngleCamera, DevicePosition::front,
                             switchAnswer(*this, {CameraCode::front, false, refreshPhotoDimensions}, nullptr));
    }
}

}  // namespace quorin
