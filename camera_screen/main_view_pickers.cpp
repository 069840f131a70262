// What the pickers of the settings submenus report: the torch level and the
// screen brightness (the self-timer seconds go to the shutter's controller). The video preset's answer is
// with the preset's table and its re-apply (main_view_menu.cpp).
#include <string>

#include "app/core/audio_haptic.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "platform/capture/capture_device.h"
#include "platform/foundation/console.h"
#include "platform/ui/device.h"

namespace quorin {

namespace S = MainSettings;

namespace {
// The torch stays out of the flash modes' way in this one.
constexpr std::int64_t flashModeBlockingTorch = 7;
// The brightness ruler's lowest entry reads as "not chosen".
constexpr float unappliedBrightness = 0.1f;
}  // namespace

void MainView::didSelectTorchLevel(float level) {
    if (audioHaptic) audioHaptic->startContinuousPlayer();
    if (S::defaultSettings.selectedFlashModeId.get() == flashModeBlockingTorch) return;
    // Only a torch already on follows the ruler; the torch button turns it on.
    auto* device = activeVideoDevice();
    if (device && device->hasTorch() && device->torchMode() == capture::TorchMode::on) setTorchLevel(level);
}

void MainView::didselectBrightnessValue(float value) {
    if (audioHaptic) audioHaptic->startContinuousPlayer();
    foundation::debug("didselectBrightnessValue : " + std::to_string(value));
    if (value == unappliedBrightness) return;
    ui::Screen::main().setBrightness(value);
}

// The ND rulers' answers are with the ND controls (main_view_nd_exposure.cpp).
// The frame-rate and time-lapse choices are with the video controls
// (main_view_previews.cpp, main_view_recording.cpp).

}  // namespace quorin
