// The panel's answers to its rulers and to the program strip: most pass the
// value on to the owner; the white-balance presets and the zoom ruler also
// change the panel itself, with or without an owner.
#include <array>

#include "app/core/main_settings.h"
#include "camera_panels/exposure_panel.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {
namespace S = MainSettings;
}  // namespace

// Like the other plain answers here, this looks up the owner on the spot and drops the value if
// there is none, so the panel needs no owner to stay usable.
void ExposurePanel::didSelectExposureListValue(float value) {
    if (auto* owner = delegate.get()) owner->didselectExposureValue(value);
}

void ExposurePanel::didSelectShutterSpeedValue(float value) {
    if (auto* owner = delegate.get()) owner->didSelectShutterSpeedValue(value);
}

void ExposurePanel::didSelectISOValue(float value) {
    if (auto* owner = delegate.get()) owner->didSelectISOValue(value);
}

void ExposurePanel::didEndISOScrolling() {
    if (auto* owner = delegate.get()) owner->stopContinuousHaptic();
}

void ExposurePanel::didselectWBValue(float kelvin) {
    if (auto* owner = delegate.get()) owner->didselectWBValue(kelvin);
}

void ExposurePanel::didselectTiltValue(float tint) {
    if (auto* owner = delegate.get()) owner->didselectTiltValue(tint);
}

void ExposurePanel::didSelectWbType(WbType preset) { didSelectWhiteBalancePreset(static_cast<int>(preset)); }

// Taps on the strip arrive here through didSelectWbType as a raw number. The owner hears of the
// mode first, then the panel updates itself, and the panel event goes out last.
void ExposurePanel::didSelectWhiteBalancePreset(int preset) {
    static constexpr std::array<const char*, 7> images = {"wbAuto",  "wbSunny", "wbCloudy", "wbTungsten",
                                                          "wbShade", "wbFlash", "wbCustom"};
    auto type = wbTypeFromRaw(preset);
    // This check must precede the lookup in images, because preset is the array index there. The
    // seven image names therefore have to keep the order of the raw values.
    if (!type) return;
    if (auto* owner = delegate.get()) owner->didSelectWhiteBalanceMode(*type);
    isCustomWBOn = *type == WbType::custom;
    if (auto* strip = wbPresetRulerList.get()) strip->markPreset(preset);
    if (auto* button = wbButton.get())
        button->setImage(ui::Image::named(images[static_cast<std::size_t>(preset)]), ui::ControlStates::normal);
    // The height is worked out when the lambda is made, so isCustomWBOn has to be set before this
    // line. Custom opens the kelvin and tint rulers to 40 points, while any other preset closes
    // them to 0.
    ui::animate(0.5, [this, height = isCustomWBOn ? 40.0 : 0.0] { setWhiteBalanceRulersHeight(height); });
    // The panel events for presets are numbered upwards from 8, so preset 3 is sent as event 11.
    // Reordering either enum shifts this mapping.
    if (auto* owner = delegate.get()) owner->handleExposurePanelEvent(static_cast<ExposurePanelEvent>(8 + preset));
}

void ExposurePanel::setWhiteBalanceRulersHeight(double height) {
    if (auto* c = wbRulerListHeight.get()) c->setConstant(height);
    if (auto* c = tiltRulerListHeight.get()) c->setConstant(height);
    // Laying out inside the call puts the new frames within the animation block of the caller, so
    // the rows slide instead of jumping.
    layoutIfNeeded();
}

void ExposurePanel::didSelectZoomValue(float factor) {
    // showZoomOnRuler raises this flag while it moves the ruler, which keeps a value set by the
    // program from returning to the owner as a user's choice.
    if (showingZoom_) return;
    // A value the owner refuses leaves the mark with the camera's zoom.
    if (auto* owner = delegate.get(); owner && !owner->didSelectZoomValue(factor)) return;
    if (!S::defaultSettings.isCameraManual.get()) {
        if (factor > 1 && factor < 2) selectUltraWideZoomPreset();
        else if (factor > 2 && factor < 5) selectWideZoomPreset();
        else if (factor > 5) selectTeleZoomPreset();
    }
}

void ExposurePanel::didselectFocusValue(float position) {
    foundation::debug("didselectFocusValue");
    auto* owner = delegate.get();
    if (!owner) return;
    owner->startContinuousHaptic();
    // This method runs for each reported position, so peaking is requested only while it is off.
    if (!S::runTimeValues.isFocusPeakingActive.get()) owner->setFocusPeakingActive(true);
    owner->setLensPosition(position);
}

void ExposurePanel::didSelectProgram(const std::vector<float>& program) {
    if (program.size() < 3) return;
    auto* owner = delegate.get();
    if (!owner) return;
    // Camera code 1 wide-angle, 2 ultra-wide, 3 telephoto; the front camera
    // (4) and anything else apply nothing.
    float code = program[2];
    // The result uses the same index order as markZoomPreset: 0 ultra-wide, 1 wide, 2 telephoto. A
    // program whose third value is 3 is applied with lens 2.
    int lens = code == 1 ? 1 : code == 2 ? 0 : code == 3 ? 2 : -1;
    if (lens < 0) return;
    owner->applyProgram(lens, program);
}

void ExposurePanel::didLongPressProgram(ui::IndexPath indexPath) {
    if (auto* owner = delegate.get()) owner->didLongPressProgram(indexPath);
}

}  // namespace quorin
