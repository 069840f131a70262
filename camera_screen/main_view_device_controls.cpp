// Direct changes of the active camera: torch, exposure, ISO, white balance,
// zoom, focus and the back-camera choice. Every change sits between a lock
// and an unlock of the device; a refused lock changes nothing and prints why.
#include <algorithm>
#include <cmath>

#include "app/core/main_settings.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

namespace S = MainSettings;
// With this flash mode id selected, setTorchLevel and setTorchMode return before they lock the
// device.
constexpr int kFlashModeBlocksTorch = 7;
// The timescale for custom exposure durations, in units per second: at this scale 1/8000 s is held
// as 125,000 units, so short shutter times survive the conversion.
constexpr std::int32_t kNanoseconds = 1000000000;

// Runs `change` with the device locked; a refused lock prints why and changes nothing.
template <class Change>
void changeLocked(capture::CaptureDevice& device, Change change) {
    // The lock call returns an error when it is refused and nothing when it succeeds, so entering
    // this branch means the device was not locked and must not be unlocked.
    if (auto error = device.lockForConfiguration()) {
        foundation::error("Could not lock device for configuration: " + error->text());
        return;
    }
    // The change runs before this function returns, so callers may capture their locals by
    // reference. A return inside the lambda leaves just the lambda, and the unlock below still
    // follows.
    change();
    device.unlockForConfiguration();
}

}  // namespace

// The pointer is borrowed from the current input and is null when there is none. The methods here
// fetch it afresh on entry and do not keep it, because a camera switch can put another device in
// its place.
capture::CaptureDevice* MainView::activeVideoDevice() {
    auto input = cameraFeedManager().videoDeviceInput();
    return input ? input->device().get() : nullptr;
}

void MainView::setTorchLevel(float level) {
    auto* device = activeVideoDevice();
    if (!device || S::defaultSettings.selectedFlashModeId.get() == kFlashModeBlocksTorch) return;
    // This prefix serves both a refused lock and a refused torch change, which is why the method
    // locks by hand instead of going through changeLocked.
    const std::string failure = "Could not lock device for configuration or set torch mode: ";
    if (auto error = device->lockForConfiguration()) {
        foundation::error(failure + error->text());
        return;
    }
    // A level the torch cannot take as "on" (0 or below, or not a number) turns it off.
    auto refused = level > 0 ? device->setTorchModeOn(std::min(level, 1.0f)) : device->setTorchMode(capture::TorchMode::off);
    // A refused torch change is logged without returning, so the unlock below is reached either
    // way.
    if (refused) foundation::error(failure + refused->text());
    device->unlockForConfiguration();
}

void MainView::setTorchMode(capture::TorchMode mode) {
    auto* device = activeVideoDevice();
    if (!device || S::defaultSettings.selectedFlashModeId.get() == kFlashModeBlocksTorch) return;
    // Support is tested before locking, so an unsupported mode leaves the device untouched and
    // prints nothing.
    if (!device->isTorchModeSupported(mode)) return;
    changeLocked(*device, [&] { (void)device->setTorchMode(mode); });
}

void MainView::setISO(double exposureDuration, float iso) {
    auto* device = activeVideoDevice();
    if (!device || !S::defaultSettings.isCameraManual.get()) return;
    auto format = device->activeFormat();
    // The limits themselves are excluded, and the negated test also turns away a value that is not
    // a number. Without an active format there are no limits to test against, so nothing is set.
    if (!format || !(iso > format->minISO && iso < format->maxISO)) return;
    changeLocked(*device, [&] {
        if (device->isExposureModeSupported(capture::ExposureMode::custom))
            (void)device->setExposureModeCustom(pix::MediaTime::makeWithSeconds(exposureDuration, kNanoseconds), iso);
    });
}

void MainView::setExposureMode(capture::ExposureMode mode) {
    auto* device = activeVideoDevice();
    if (!device || !device->isExposureModeSupported(mode)) return;
    changeLocked(*device, [&] { (void)device->setExposureMode(mode); });
}

void MainView::setExposureTargetBias(float bias) {
    auto* device = activeVideoDevice();
    // This test has to come before the clamp, which would pass a NaN through unchanged and turn an
    // infinity into one of the limits.
    if (!device || !std::isfinite(bias)) return;
    // Outside the device's range the bias is clamped rather than refused.
    changeLocked(*device, [&] {
        (void)device->setExposureTargetBias(
            std::clamp(bias, device->minExposureTargetBias(), device->maxExposureTargetBias()));
    });
}

// The pair {0, 0} means that no reading is available: there is no device, or one of its gains lies
// outside the range that can be converted. Callers receive it as ordinary numbers, so
// didselectWBValue then carries on with a tint of 0.
capture::TemperatureAndTint MainView::currentTemperatureAndTint() {
    auto* device = activeVideoDevice();
    if (!device) return {0, 0};
    auto gains = device->deviceWhiteBalanceGains();
    const float most = device->maxWhiteBalanceGain();
    auto usable = [most](float gain) { return gain > 0 && gain <= most; };
    if (!usable(gains.red) || !usable(gains.green) || !usable(gains.blue)) return {0, 0};
    return device->temperatureAndTintValues(gains);
}

void MainView::setWhiteBalanceTemperatureAndTint(float temperature, float tint) {
    auto* device = activeVideoDevice();
    if (!device) return;
    changeLocked(*device, [&] {
        auto gains = device->deviceWhiteBalanceGains(capture::TemperatureAndTint{temperature, tint});
        const float most = device->maxWhiteBalanceGain();
        // One gain at or above the maximum drops the whole change, while low gains are raised to
        // 1. With a maximum of 4, gains of 0.8, 1 and 2.5 become 1, 1 and 2.5, but 1, 1 and 4
        // change nothing.
        if (!(gains.blue < most && gains.red < most && gains.green < most)) return;
        // The device takes gains of 1 and up only.
        gains = {std::max(gains.red, 1.0f), std::max(gains.green, 1.0f), std::max(gains.blue, 1.0f)};
        (void)device->setWhiteBalanceModeLocked(gains);
    });
}

void MainView::setZoomFactor(double factor) {
    auto* device = activeVideoDevice();
    if (!device) return;
    // A NaN has to stop here: std::min(maximum, NaN) returns the maximum, so it would otherwise
    // ramp the camera to its full zoom.
    if (std::isnan(factor)) {
        foundation::debug("ignored zoom factor nan");
        return;
    }
    if (device->lockForConfiguration()) {
        foundation::error("Could not lock device for configuration to set zoom factor");
        return;
    }
    auto format = device->activeFormat();
    // The factor is capped by the format first and raised to 1 afterwards. With a maximum of 16, a
    // request for 20 gives 16 and one for 0.5 gives 1. currentZoomFactor is not written here;
    // resetZoom and selectBackLens set it themselves.
    double f = format ? std::min(format->videoMaxZoomFactor, factor) : factor;
    f = std::max(f, 1.0);
    (void)device->rampToVideoZoomFactor(f, S::defaultSettings.selectedZoomRate.get());
    device->unlockForConfiguration();
}

void MainView::showZoomOnControls(float factor) {
    if (auto* panel = exposurePanel.get())
        panel->showZoom(factor);
    else
        currentZoomFactor = factor;
}

void MainView::setLensPosition(float position) {
    auto* device = activeVideoDevice();
    if (!device || !device->isFocusPointOfInterestSupported() ||
        !device->isFocusModeSupported(capture::FocusMode::continuousAutoFocus))
        return;
    // Left empty when the device takes no custom lens position or the value is not finite; the
    // focus is then still locked, but without a position. A request for 1.4 becomes 1.0.
    std::optional<float> lens;
    if (device->isLockingFocusWithCustomLensPositionSupported() && std::isfinite(position))
        lens = std::clamp(position, 0.0f, 1.0f);
    changeLocked(*device, [&] { (void)device->setFocusModeLocked(lens); });
}

// Picks the first virtual camera the settings report, in the order triple, dual, dual-wide, and
// falls back to the wide-angle camera. Each choice brings its own completion, which sets the zoom
// that suits that camera.
void MainView::selectBackCamera(bool preferVirtual) {
    using T = capture::DeviceType;
    auto& settings = S::defaultSettings;
    ui::Weak<MainView> weak(this);
    auto zoomTo = [weak](float factor) {
        return [weak, factor](bool) {
            currentZoomFactor = factor;
            if (auto* screen = weak.get()) screen->setZoomFactor(factor);
        };
    };
    T type = T::builtInWideAngleCamera;
    std::function<void(bool)> completion;
    if (!preferVirtual) {
        completion = [weak](bool) {
            if (auto* screen = weak.get()) screen->resetZoom();
        };
    } else if (settings.builtInTripleCamera.get()) {
        type = T::builtInTripleCamera;
        completion = [weak](bool ok) {
            if (!ok) return;
            currentZoomFactor = 2;
            // The wide lens of a triple camera is reached at zoom 2, once the
            // switch has settled.
            dispatch::Queue::main().asyncAfter(0.5, [weak] {
                if (auto* screen = weak.get()) screen->setZoomFactor(2);
            });
        };
    } else if (settings.builtInDualCamera.get()) {
        type = T::builtInDualCamera;
        completion = zoomTo(1);
    } else if (settings.builtInDualWideCamera.get()) {
        type = T::builtInDualWideCamera;
        completion = zoomTo(2);
    } else {
        completion = zoomTo(1);
    }
    // A back camera shows unmirrored, whatever camera came before it.
    auto unmirrored = [weak, completion = std::move(completion)](bool ok) {
        // The screen may be gone by the time the camera answers, so it is looked up again here.
        // The completion runs in either case and makes its own check.
        auto* screen = weak.get();
        if (ok && screen) {
            if (screen->previewMetalView) screen->previewMetalView->setMirroring(false);
            screen->exposurePanelController().followCameraInUse();
        }
        completion(ok);
    };
    cameraFeedManager().selectCamera(type, capture::DevicePosition::back, std::move(unmirrored));
    if (auto* panel = exposurePanel.get()) panel->resetZoomPresetToWide();
}

void MainView::resetZoom() {
    setZoomFactor(1);
    currentZoomFactor = 1;
    cameraFeedManager().updateMaxPhotoDimensions();
}

}  // namespace quorin
