// The camera screen's manual exposure panel: each ruler choice becomes a
// device change, a stored value, a haptic tick and, after exposure changes,
// the over-exposure flash; section events show their info line and help;
// zoom presets switch lenses or zoom per mode. It keeps the saved programs
// (exposure_panel_programs.cpp): the add view that summarises the current
// set-up, saving, applying after the lens switch a program needs, deleting
// after the user confirms. The settings menu's torch-level and brightness
// rulers report here too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "camera_panels/exposure_panel.h"
#include "pickers/brightness_control_list.h"
#include "pickers/exposure_rulers.h"
#include "platform/capture/capture_types.h"
#include "platform/ui/object.h"

namespace ui {
class ViewController;
}

namespace quorin {

class MainView;
enum class ProgramCameraCode : int;

class ExposurePanelController final : public ui::Object,
                                      public ExposurePanelDelegate,
                                      public BrightnessPanelListDelegate,
                                      public TorchLevelControlListDelegate {
public:
    // The shutter ruler runs over 0 ... 1, the fraction setShutterSpeed maps.
    static constexpr float shutterRulerMaximum = 1.0f;

    // Whether a zoom is refused: a Bayer RAW photo keeps the lens at 1x. The
    // movie modes zoom whatever photo format stays stored, and a camera
    // without Bayer RAW (its photo falls back to JPEG) zooms too.
    static bool refusesRawZoom(MainView& screen);

    // `screen` owns the controller and outlives it.
    explicit ExposurePanelController(MainView& screen);

    // The screen's panel reports here.
    void setupExposurePanel();

    // ---- the panel's sections and rulers
    void handleExposurePanelEvent(ExposurePanelEvent event) override { handleExposurePanelEvent(event, true); }
    // `showsHelp` false: the event without its help card, for a choice made
    // away from the phone (the watch), where nobody would close the card.
    void handleExposurePanelEvent(ExposurePanelEvent event, bool showsHelp);
    void didSelectExposureMenuType(selectedExposureMenuType type) override;
    void updateExposurePanelHeight(bool isZoomOn, bool iswbOn, bool isProgramOn) override;
    void didSelectZoomPreset(int preset) override;
    // Whether zoom preset `preset` may be chosen now, from the phone or the
    // watch: one that changes the camera (a manual lens, a depth camera)
    // waits for no capture holding the camera; a zoom always goes.
    bool letsZoomPreset(int preset) const;
    void didSelectISOValue(float iso) override;
    void stopContinuousHaptic() override;
    void startContinuousHaptic() override;
    void didSelectShutterSpeedValue(float value) override;
    void didselectExposureValue(float value) override;
    void didselectWBValue(float kelvin) override;
    void didselectTiltValue(float tint) override;
    void didSelectWhiteBalanceMode(WbType preset) override;
    bool didSelectZoomValue(float factor) override;
    void setFocusPeakingActive(bool active) override;
    void setLensPosition(float position) override;

    // ---- the settings menu's rulers
    void didSelectTorchLevel(float level) override;
    void didselectBrightnessValue(float value) override;

    // The info line of a panel event or refusal (localised key).
    void showMessage(const std::string& key);
    // The back lens of zoom preset `lens` (0 ultra-wide, 1 wide-angle, 2
    // telephoto), by mode: a depth camera, a zoom, or a lens switch; the
    // preset is marked once that is in use.
    void selectBackLens(int lens);
    // After a lens switch: the ND menu and tool panels close, the panel's rows too.
    void closeAfterLensSwitch();
    // After any camera switch, once the camera code names the new camera:
    // the manual focus ruler usable unless the ultra-wide lens is in use, and
    // the white balance chosen on the panel applied to the new camera and
    // named on the state line.
    void followCameraInUse();

    // ---- custom exposure: a ruler value in (0, 1] mapped onto the active
    // format's durations, applied with the camera's ISO.
    void setShutterSpeed(float value);
    double configShutterSpeed() const { return configShutterSpeed_; }
    // The Kelvin value last chosen on the white-balance ruler.
    float currentWb() const { return currentWb_; }

    // ---- saved programs (exposure_panel_programs.cpp)
    void showProgramAddView() override;
    void updateProgramAddLabel() override;
    void saveProgramAction();
    void cancelProgramAction();
    void saveProgramForActiveCamera();
    void applyProgram(int lens, const std::vector<float>& program) override;
    void didLongPressProgram(ui::IndexPath indexPath) override;
    void confirmProgramDeletion(ui::IndexPath indexPath, ui::ViewController& presenter);

private:
    void markZoomPreset(int lens);
    void setManualFocusUsable(bool usable);
    void applyChosenWhiteBalance();
    void applyCustomExposure();
    void formatProgramLabel(const std::string& lensName);
    void appendProgram(ProgramCameraCode cameraCode);
    // Deletes row `indexPath.item` only while it still holds `expected`.
    void deleteProgram(ui::IndexPath indexPath, const std::vector<float>& expected);
    void hideProgramAddView();

    MainView& screen_;
    float configISO = 100;
    double configShutterSpeed_ = 10.0;
    float currentWb_ = 0;
    // The white balance last chosen on the panel (a preset or the rulers);
    // none while the camera balances automatically.
    std::optional<capture::TemperatureAndTint> chosenBalance_;
};

// The info key of exposure-panel event `event`; null outside 0 ... 14.
const char* exposurePanelEventKey(int event);

}  // namespace quorin
