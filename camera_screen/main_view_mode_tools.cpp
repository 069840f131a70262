// The camera screen's answers to its tool panel: the manual HDR bracket's
// ISO and shutter rulers drive the device live, the flip button swaps the
// depth effect's near and far.
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

// Passes the HDR rulers' values on to the camera and flips the depth mix. Both rulers look up the
// video device through the feed manager on every call, since there may be no input. Values that
// get through are remembered in currentIso and currentShutter.
capture::CaptureDevice* videoDevice(QuorinCameraFeedManager& manager) {
    auto input = manager.videoDeviceInput();
    return input ? input->device().get() : nullptr;
}

}  // namespace

void MainView::didSelectHdrISO(float iso) {
    auto* device = videoDevice(cameraFeedManager());
    // The ISO goes out together with the device's present exposure time, or 0 when there is no
    // device.
    double duration = device ? device->exposureDuration().seconds() : 0;
    foundation::debug("exposureDuration : " + std::to_string(duration));
    setISO(duration, iso);
    currentIso = iso;
}

void MainView::didSelectHdrShutterSpeed(float value) {
    if (!videoDevice(cameraFeedManager())) return;
    auto& values = MainSettings::runTimeValues;
    foundation::debug("hdr times: " + std::to_string(values.hdrShutter1.get()) + " " +
                      std::to_string(values.hdrShutter2.get()) + " " + std::to_string(values.hdrShutter3.get()));
    if (values.hdrBracketFrameIndex.get() == 2) highHDRShutter = value;
    foundation::debug("times 1: " + std::to_string(hdrShutterRulerMaximum));
    foundation::debug("value 1: " + std::to_string(value));
    // Zero, negative and over-maximum values leave the shutter and currentShutter as they were;
    // the maximum itself is accepted.
    if (value <= 0 || value > hdrShutterRulerMaximum) {
        foundation::debug("found unsupported shutter value");
        return;
    }
    setShutterSpeed(value);
    currentShutter = value;
}

void MainView::flip() { flipDepthEffect(); }

void MainView::flipDepthEffect() {
    auto& flipValue = cameraFeedManager().depthMixFilter().flipValue;
    // Exactly 0 becomes 1; anything else returns to 0.
    flipValue = flipValue.get() == 0.0f ? 1.0f : 0.0f;
    if (auto* strength = modeTools->depthRulerList.get()) strength->setRange(0, 2, 0.1f, 0.1f);
}

}  // namespace quorin
