// HDR mode on the camera screen: the ruler button with the capture mode's
// icon, and the answers of the three bracket-bias rulers, which store each
// frame's bias and the camera's exposure time at the moment of the choice
// and, in automatic HDR, preview the bias on the camera.
#include <cmath>
#include <string>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "platform/capture/capture_device.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {

namespace S = MainSettings;

constexpr double kHdrAnimation = 0.5;

// The ruler button's icon by HDR capture mode (automatic, manual, semi-manual).
const char* hdrModeIcon(std::int64_t mode) {
    switch (mode) {
        case 0: return "exposureIcon";
        case 1: return "manualIcon";
        case 2: return "shutterSpeedIcon";
        default: return nullptr;
    }
}

}  // namespace

void MainView::setHdrRulerButtonVisible(bool visible) {
    if (!visible) {
        ui::animate(kHdrAnimation, [this] {
            setOutletAlpha(nsRulerButton1.get(), 0);
            setOutletAlpha(nsRulerButton2.get(), 0);
        });
        return;
    }
    if (auto* button = nsRulerButton2.get()) {
        button->setTitle(std::string(), ui::ControlStates::normal);
        // An unknown mode keeps the image the button has.
        if (const char* icon = hdrModeIcon(S::defaultSettings.isHDRManual.get())) setBackgroundNamed(button, icon);
    }
    ui::animate(kHdrAnimation, [this] {
        setOutletAlpha(nsRulerButton1.get(), 0);
        setOutletAlpha(nsRulerButton2.get(), 1);
    });
}

void MainView::didSelectHdrExposure1(float bias) { storeHdrBracketBias(1, bias); }
void MainView::didSelectHdrExposure2(float bias) { storeHdrBracketBias(2, bias); }
void MainView::didSelectHdrExposure3(float bias) { storeHdrBracketBias(3, bias); }

void MainView::storeHdrBracketBias(int frame, float bias) {
    auto& values = S::runTimeValues;
    auto& exposure = frame == 1 ? values.hdrExposure1 : frame == 2 ? values.hdrExposure2 : values.hdrExposure3;
    auto& time = frame == 1 ? values.hdrTime1 : frame == 2 ? values.hdrTime2 : values.hdrTime3;
    const std::string n = std::to_string(frame);
    exposure = bias;
    foundation::debug("MainSettings.hdrExposure" + n + " : " + std::to_string(bias));

    // The time is read before the bias below changes the camera's exposure.
    if (auto* device = activeVideoDevice()) {
        const double duration = device->exposureDuration().seconds();
        if (duration > 0 && std::isfinite(1.0 / duration)) {
            time = static_cast<float>(std::round(1.0 / duration));
            foundation::debug("MainSettings.hdrTime" + n + " x: " + std::to_string(time.get()));
            if (frame == 1)
                foundation::debug("MainSettings.hdrTime1 : " + std::to_string(time.get()) + " " + std::to_string(duration));
        }
    }

    const auto& settings = S::defaultSettings;
    if (settings.quorinModeTag.get() != 4 || settings.isHDRManual.get() != 0) return;
    // The third ruler's first report after the screen is made is its
    // set-up's, not the user's: the camera keeps its exposure.
    if (frame == 3 && isFirstOpenHDR) {
        isFirstOpenHDR = false;
        return;
    }
    setExposureMode(capture::ExposureMode::continuousAutoExposure);
    setExposureTargetBias(bias);
    S::runTimeValues.exposureBiasText = biasText(bias);
    currentExposure = bias;
}

}  // namespace quorin
