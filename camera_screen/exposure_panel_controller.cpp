/*
 * Turns the choices made on the exposure panel into changes of the running camera. The panel
 * reports here through a weak delegate: a ruler value goes to the active device by way of the
 * screen, while opening a section first sets the ruler's range from the device's format and then
 * centres it. The screen's run-time values and last-used numbers are updated along the way, so the
 * state line and the rulers can show them later. Lens presets are the asynchronous path: the
 * camera code is stored once the switch has succeeded, and the focus and white-balance controls
 * are then matched to the new camera. The chosen white balance is kept in this object, apart from
 * the device, so that it outlasts a change of camera.
 */
#include "camera_screen/exposure_panel_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "app/core/audio_haptic.h"
#include "app/core/camera_codes.h"
#include "app/core/capture_gate.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "camera_screen/nd_exposure_controller.h"
#include "camera_screen/settings_menu_controller.h"
#include "capture/photo_capture_request.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"

namespace quorin {

namespace {

namespace S = MainSettings;

constexpr double kPanelAnimation = 0.5;
// Time scale for the exposure duration, in units per second: 0.008 s (1/125) becomes 8000000
// units. It still fits a signed 32-bit number, whose limit is 2147483647.
constexpr std::int32_t kNanoseconds = 1000000000;
// The torch stays out of the flash modes' way in this one.
constexpr std::int64_t flashModeBlockingTorch = 7;
// The brightness ruler's lowest entry reads as "not chosen".
constexpr float unappliedBrightness = 0.1f;

// False when the camera could not be locked to change it.
bool balanceAutomatically(capture::CaptureDevice& device) {
    // The device must be locked before its white-balance mode is set. When the lock fails nothing
    // was locked, so this exit leaves without an unlock.
    if (auto error = device.lockForConfiguration()) {
        foundation::error(error->text());
        return false;
    }
    (void)device.setWhiteBalanceMode(capture::WhiteBalanceMode::continuousAutoWhiteBalance);
    device.unlockForConfiguration();
    // True says that the lock was obtained; the result of setting the mode is dropped above, so
    // callers learn nothing about it here.
    return true;
}

// Used when the exposure section opens: formats 3 and 4 get photo quality prioritization 0 there,
// the others 2.
bool isRawFileFormat() {
    auto id = S::defaultSettings.selectedFileFormatId.get();
    return id == 3 || id == 4;
}

// Info key and help topic of each section event, by code.
struct EventAnswer {
    // Passed through the localization table by showMessage, so it is a lookup key and not the text
    // the user reads.
    const char* key;
    std::optional<QuorinHelp> help;
};
// The event's number is the row: event 3 shows "zoomAndFocus" and offers the focusBar help. Moving
// or inserting a row gives the later events another event's message, so the rows must keep the
// order of the enum, and a new event needs its row at the same position.
const std::array<EventAnswer, 15>& eventAnswers() {
    static const std::array<EventAnswer, 15> table = {{
        {"focusLocked", std::nullopt},
        {"focusUnlocked", std::nullopt},
        {"programPanelOpened", QuorinHelp::presetBar},
        {"zoomAndFocus", QuorinHelp::focusBar},
        {"exposurePanel", QuorinHelp::exposure},
        {"shutterSpeed", QuorinHelp::shutterSpeed},
        {"isoPanel", QuorinHelp::iso},
        {"whiteBalancePanel", QuorinHelp::whiteBalance},
        {"wbAuto", std::nullopt},
        {"wbSunny", std::nullopt},
        {"wbCloudy", std::nullopt},
        {"wbTungsten", std::nullopt},
        {"wbShade", std::nullopt},
        {"wbFlash", std::nullopt},
        {"wbCustom", std::nullopt},
    }};
    return table;
}

// The entry of `entries` closest to `value`; none for an empty list.
std::optional<float> nearestEntry(const std::vector<float>& entries, float value) {
    // The strict comparison keeps the earlier entry on a tie: for entries 1, 2, 3 and the value
    // 2.5, entry 2 is taken at distance 0.5 and entry 3, equally far, does not replace it.
    std::optional<float> best;
    for (float entry : entries)
        if (!best || std::fabs(entry - value) < std::fabs(*best - value)) best = entry;
    return best;
}

}  // namespace

bool ExposurePanelController::refusesRawZoom(MainView& screen) {
    // The modes listed here answer without asking the photo output. In the others the answer
    // depends on the output's present state, so it has to be asked again at each zoom rather than
    // kept.
    switch (S::defaultSettings.quorinModeTag.get()) {
        case videoMode: case ndVideoMode: case dualVideoMode: case slowMotionMode: case timeLapseMode:
        case depthVideoMode: return false;
        // Elsewhere the pinch and the ruler answer as the shutter does: zoom is
        // refused only where the still would be a Bayer RAW.
        default: return photoWouldBeBayerRaw(screen.cameraFeedManager().photoOutput().get());
    }
}

// Null for a number outside the table, 0 to 14. handleExposurePanelEvent relies on that null check
// before it indexes the same table for the help topic.
const char* exposurePanelEventKey(int event) {
    if (event < 0 || event >= static_cast<int>(eventAnswers().size())) return nullptr;
    return eventAnswers()[static_cast<std::size_t>(event)].key;
}

ExposurePanelController::ExposurePanelController(MainView& screen) : screen_(screen) {}

void ExposurePanelController::setupExposurePanel() {
    if (auto* panel = screen_.exposurePanel.get()) {
        // The delegate is set before the panel sets itself up, so a report made during the set-up
        // would already arrive here. The reference is weak: the panel does not keep this
        // controller alive.
        panel->delegate = ui::Weak<ExposurePanelDelegate>(this);
        panel->setUpPanel();
    }
}

void ExposurePanelController::startContinuousHaptic() { screen_.startContinuousHaptic(); }
void ExposurePanelController::stopContinuousHaptic() { screen_.stopContinuousHaptic(); }
void ExposurePanelController::setFocusPeakingActive(bool active) { screen_.setFocusPeakingActive(active); }
void ExposurePanelController::setLensPosition(float position) { screen_.setLensPosition(position); }

void ExposurePanelController::showMessage(const std::string& key) {
    // A key without text in the language shows no bar rather than an empty one.
    const std::string text = LocalizationTool::shared().lookupLocalizedString(key);
    if (!text.empty()) screen_.showInfoMessage(text);
}

// An ISO change keeps the shutter: the duration in use is read from the device and handed back
// together with the new ISO. The value is remembered even without a camera, and the ISO ruler is
// given it when its section is next opened. In depth video the call ends before the haptic, so the
// ruler has no effect at all.
void ExposurePanelController::didSelectISOValue(float iso) {
    if (S::defaultSettings.quorinModeTag.get() == depthVideoMode) return;
    auto* device = screen_.activeVideoDevice();
    screen_.setISO(device ? device->exposureDuration().seconds() : 0, iso);
    screen_.currentIso = iso;
    startContinuousHaptic();
    screen_.setExposurePeakingActive(true);
}

void ExposurePanelController::didSelectShutterSpeedValue(float value) {
    startContinuousHaptic();
    if (screen_.activeVideoDevice()) {
        // Accepted values lie above 0 and up to and including the ruler's maximum. Written as a
        // negated comparison, the test also refuses a NaN, which "value <= 0" would let through. A
        // refused value is neither applied nor remembered, and exposure peaking is not switched on
        // for it.
        if (!(value > 0) || value > shutterRulerMaximum) {
            foundation::debug("found unsupported shutter value");
            return;
        }
        setShutterSpeed(value);
        screen_.currentShutter = value;
    }
    screen_.setExposurePeakingActive(true);
}

void ExposurePanelController::didselectExposureValue(float value) {
    startContinuousHaptic();
    foundation::debug("didselectExposureValue : " + std::to_string(value));
    // The bias shifts the target of automatic exposure, so automatic mode comes first. After a
    // shutter speed was set by hand, the camera would otherwise hold its fixed duration and ISO
    // and the picture would not follow the bias.
    screen_.setExposureMode(capture::ExposureMode::continuousAutoExposure);
    screen_.setExposureTargetBias(value);
    S::runTimeValues.exposureOffsetText = biasText(value);
    screen_.currentExposure = value;
    screen_.setExposurePeakingActive(true);
}

void ExposurePanelController::didselectWBValue(float kelvin) {
    foundation::debug("didselectWBValue");
    startContinuousHaptic();
    auto* device = screen_.activeVideoDevice();
    if (!device || !device->isLockingWhiteBalanceWithCustomDeviceGainsSupported()) return;
    currentWb_ = kelvin;
    // The Kelvin ruler changes one half of the balance: the tint is read from the camera and
    // passed back unchanged. didselectTiltValue is the counterpart that keeps the temperature.
    const float tint = screen_.currentTemperatureAndTint().tint;
    foundation::debug("tempAndTint.tint :" + std::to_string(tint));
    screen_.setWhiteBalanceTemperatureAndTint(kelvin, tint);
    chosenBalance_ = capture::TemperatureAndTint{kelvin, tint};
    // The cast drops the fraction for the state line, so 5200.7 reads "5200"; the balance sent to
    // the camera keeps it.
    S::runTimeValues.whiteBalanceText = std::to_string(static_cast<long>(kelvin));
    screen_.showStatusLines();
}

void ExposurePanelController::didselectTiltValue(float tint) {
    foundation::debug("didselectTiltValue");
    startContinuousHaptic();
    auto* device = screen_.activeVideoDevice();
    if (!device || !device->isLockingWhiteBalanceWithCustomDeviceGainsSupported()) return;
    // The temperature comes from the gains the device uses now, not from the last Kelvin choice,
    // so moving the tint ruler under automatic balance holds the temperature the camera had found.
    // The state line's text names the temperature alone and is left as it is.
    auto current = device->temperatureAndTintValues(device->deviceWhiteBalanceGains());
    foundation::debug("tempAndTint.tint :" + std::to_string(current.tint));
    screen_.setWhiteBalanceTemperatureAndTint(current.temperature, tint);
    chosenBalance_ = capture::TemperatureAndTint{current.temperature, tint};
}

void ExposurePanelController::didSelectWhiteBalanceMode(WbType preset) {
    startContinuousHaptic();
    auto* device = screen_.activeVideoDevice();
    if (!device) return;
    const auto current = screen_.currentTemperatureAndTint();
    if (preset == WbType::automatic) {
        // The earlier choice is forgotten only after the camera could be locked. On a failure the
        // camera, the kept choice and the state line all stay on the former balance.
        if (!balanceAutomatically(*device)) return;
        chosenBalance_.reset();
        // The chosen Kelvin value no longer holds: the line reads the camera's.
        screen_.readAutoWhiteBalanceText(*device);
        screen_.showStatusLines();
        return;
    }
    // Starting from the present temperature means that a preset without a number below, such as
    // the custom one, fixes the balance where it stands instead of shifting its colour.
    float kelvin = current.temperature;
    switch (preset) {
        case WbType::sunny: kelvin = 5200; break;
        case WbType::cloudy: kelvin = 6000; break;
        case WbType::tungsten: kelvin = 3000; break;
        case WbType::shade: kelvin = 7500; break;
        case WbType::flash: kelvin = 4000; break;
        default: break;
    }
    screen_.setWhiteBalanceTemperatureAndTint(kelvin, current.tint);
    // Each preset is kept as a temperature and tint pair, not by name: sunny with a tint of 8 is
    // stored as 5200 and 8, and that pair is what applyChosenWhiteBalance puts on the next camera.
    chosenBalance_ = capture::TemperatureAndTint{kelvin, current.tint};
    S::runTimeValues.whiteBalanceText = std::to_string(static_cast<long>(kelvin));
    // The state line names the balance the preview shows now, not at the
    // status timer's next run up to two seconds later.
    screen_.showStatusLines();
}

void ExposurePanelController::applyChosenWhiteBalance() {
    auto* device = screen_.activeVideoDevice();
    if (!device) return;
    // A camera comes with its own balance: automatic, or whatever it was
    // last locked at. The panel's choice holds on it, so the state line and
    // the photo's metadata name what the tool shows. A screen without the
    // white-balance control (the automatic camera, the depth modes) could
    // not undo the choice: it balances automatically, and the choice comes
    // back with the manual camera.
    const bool controlShown =
        S::defaultSettings.isCameraManual.get() && !isDepthMode(S::defaultSettings.quorinModeTag.get());
    // The kept choice is not cleared here. With 5200 K chosen on the manual camera, a depth mode
    // balances automatically, and the next call with the control shown sets 5200 again.
    if (!chosenBalance_ || !controlShown) {
        // A camera that already balances automatically is not locked again for nothing.
        if (device->whiteBalanceMode() != capture::WhiteBalanceMode::continuousAutoWhiteBalance)
            (void)balanceAutomatically(*device);
        screen_.readAutoWhiteBalanceText(*device);
    } else if (device->isLockingWhiteBalanceWithCustomDeviceGainsSupported()) {
        // A camera that takes no custom gains skips this branch: its balance and the text stay as
        // they were, and the choice waits for a camera that can hold it.
        screen_.setWhiteBalanceTemperatureAndTint(chosenBalance_->temperature, chosenBalance_->tint);
        S::runTimeValues.whiteBalanceText = std::to_string(static_cast<long>(chosenBalance_->temperature));
    }
    screen_.showStatusLines();
}

// Prepares a section's ruler before use: the limits are read from the camera in use, since another
// lens or format can have other ones. The photo quality setting is changed first, so it holds even
// when there is no camera or ruler to set up.
void ExposurePanelController::didSelectExposureMenuType(selectedExposureMenuType type) {
    auto& manager = screen_.cameraFeedManager();
    auto* device = screen_.activeVideoDevice();
    auto format = device ? device->activeFormat() : nullptr;
    auto* panel = screen_.exposurePanel.get();
    switch (type) {
        case selectedExposureMenuType::exposure: {
            manager.setPhotoQualityPrioritization(isRawFileFormat() ? 0 : 2);
            foundation::debug("didSelectExposureMenuType exposure");
            const float lo = device ? device->minExposureTargetBias() : 2;
            const float hi = device ? device->maxExposureTargetBias() : 2;
            if (auto* ruler = panel ? panel->selectionList.get() : nullptr) ruler->setRange(lo, hi, 0.05f, 0);
            break;
        }
        case selectedExposureMenuType::shutterSpeed:
            manager.setPhotoQualityPrioritization(0);
            // The ruler is given the last accepted shutter value, so the section opens on the
            // speed chosen before.
            if (device)
                if (auto* ruler = panel ? panel->shutterSpeedPanelList.get() : nullptr)
                    ruler->setRange(0, shutterRulerMaximum, 0.01f, screen_.currentShutter);
            break;
        case selectedExposureMenuType::iso:
            manager.setPhotoQualityPrioritization(0);
            if (!device || !format) break;
            // ISO can be set by hand only in custom exposure mode. A camera without that mode
            // leaves the ruler's range untouched.
            if (!device->isExposureModeSupported(capture::ExposureMode::custom)) {
                foundation::warning("Manual ISO is not available in dual lens mode.");
                break;
            }
            // The ruler's maximum is the span of the range, as the ruler has always been set.
            if (auto* ruler = panel ? panel->isoPanelList.get() : nullptr)
                ruler->setRange(format->minISO, format->maxISO - format->minISO, 100, screen_.currentIso);
            break;
        default: break;
    }
}

// Runs in a fixed order: focus peaking of the section being left ends, the message and help are
// shown, then the rulers or the exposure mode are set for the new section. An event without a
// table row still ends the peaking but does nothing after the haptic.
void ExposurePanelController::handleExposurePanelEvent(ExposurePanelEvent event, bool showsHelp) {
    auto& settings = S::defaultSettings;
    auto& values = S::runTimeValues;
    // Leaving the focus section ends the focus peaking it showed.
    if (!values.isLiveFilterSelected.get() && settings.quorinModeTag.get() == photoMode && screen_.ifFocusPanelActive &&
        settings.isFocusPeakOn.get()) {
        // Reached only when no live filter is selected, because clearFilters acts on the capture
        // manager's filters as a whole. The flag, the filters and the overlay go together; leaving
        // one out would keep part of the peaking on.
        values.isFocusPeakingActive = false;
        screen_.cameraFeedManager().clearFilters();
        screen_.setPeakingOverlayHidden(true);
    }
    // Cleared after the test above has read it, and set again below for the focus section alone.
    // Clearing it earlier would leave the peaking running.
    screen_.ifFocusPanelActive = false;
    startContinuousHaptic();
    const int code = static_cast<int>(event);
    const char* key = exposurePanelEventKey(code);
    if (!key) return;
    showMessage(key);
    // The index is within the table here, since a null key has already returned. The message is
    // shown either way; the help needs both a topic and the caller's consent.
    if (auto help = eventAnswers()[static_cast<std::size_t>(code)].help; help && showsHelp) screen_.helpText(*help);
    auto* device = screen_.activeVideoDevice();
    auto* panel = screen_.exposurePanel.get();
    switch (event) {
        case ExposurePanelEvent::zoomAndFocusOpened:
            // The lens stands anywhere between the ruler's entries: the
            // nearest entry is centred.
            if (auto* focus = panel ? panel->manualFocusList.get() : nullptr)
                if (auto entry = nearestEntry(focus->valuesArray, device ? device->lensPosition() : 0))
                    focus->selectValue(false, false, *entry);
            // Marks the focus section as open, so that the next event, whichever it is, knows
            // there may be peaking to end.
            screen_.ifFocusPanelActive = true;
            break;
        case ExposurePanelEvent::exposureChosen:
            screen_.setExposureMode(capture::ExposureMode::continuousAutoExposure);
            break;
        // Custom mode holds the exposure, which automatic mode would go on adjusting. The speed
        // itself follows from didSelectShutterSpeedValue.
        case ExposurePanelEvent::shutterSpeedChosen: screen_.setExposureMode(capture::ExposureMode::custom); break;
        case ExposurePanelEvent::isoChosen:
            // The ruler is moved to the ISO the camera has now, which under automatic exposure can
            // differ from the last one chosen by hand.
            if (auto* iso = panel ? panel->isoPanelList.get() : nullptr)
                iso->selectDirectly(device ? device->iso() : 0, true);
            break;
        case ExposurePanelEvent::wbCustom: {
            // Read once for both rulers, so the tint and the temperature belong to the same moment
            // even while the camera is still adjusting.
            const auto current = screen_.currentTemperatureAndTint();
            if (auto* tint = panel ? panel->tiltRulerList.get() : nullptr) tint->selectDirectly(current.tint, true);
            if (auto* kelvin = panel ? panel->wbRulerList.get() : nullptr)
                kelvin->selectDirectly(current.temperature, true);
            break;
        }
        default: break;
    }
}

// selectBackLens calls this from both of its switch completions, so a failed switch leaves the
// open panels as they are.
void ExposurePanelController::closeAfterLensSwitch() {
    MainView& screen = screen_;
    ui::animate(kPanelAnimation, [&screen] { screen.ndExposure().hideNDSelectionMenu(); });
    screen.leaveFocusPanel();
    ui::animate(kPanelAnimation, [&screen] { screen.settingsMenu().closeToolPanels(); });
    if (screen.exposurePanel) screen.exposurePanel->closeSubPanels();
}

// Goes by the stored camera code, not by the device, so the code of the new camera must be stored
// before this call. With the old code, leaving the ultra-wide lens would keep the focus ruler
// locked.
void ExposurePanelController::followCameraInUse() {
    // The ultra-wide lens has no focus to set; every other camera's has.
    setManualFocusUsable(!isCameraCode(S::runTimeValues.currentCameraCode.get(), CameraCode::ultraWide));
    applyChosenWhiteBalance();
}

void ExposurePanelController::markZoomPreset(int lens) {
    if (auto* panel = screen_.exposurePanel.get()) panel->markZoomPreset(lens);
}

void ExposurePanelController::setManualFocusUsable(bool usable) {
    if (auto* focus = screen_.exposurePanel ? screen_.exposurePanel->manualFocusList.get() : nullptr) {
        focus->setUserInteractionEnabled(usable);
        focus->setAlpha(usable ? 1.0 : 0.5);
    }
}

// The capture gate is asked only where a preset would change the camera. With the automatic camera
// outside the depth modes a preset is a mere zoom and passes during a take; on the manual camera
// preset 2 needs the gate's consent. Numbers outside 0 to 2 pass too, as selectBackLens does
// nothing with them.
bool ExposurePanelController::letsZoomPreset(int preset) const {
    const auto& settings = S::defaultSettings;
    const bool changesCamera = isDepthMode(settings.quorinModeTag.get()) || settings.isCameraManual.get();
    return !changesCamera || preset < 0 || preset > 2 || captureGateLets(CaptureChange::lens);
}

void ExposurePanelController::didSelectZoomPreset(int preset) {
    // A take recorded on one lens ends on it: the preset says why it did nothing.
    if (!letsZoomPreset(preset)) {
        screen_.refusesChange(CaptureChange::lens);
        return;
    }
    selectBackLens(preset);
    const auto mode = S::defaultSettings.quorinModeTag.get();
    if (!isDepthMode(mode)) screen_.cameraFeedManager().updateMaxPhotoDimensions();
}

// The depth modes switch between the depth cameras, an automatic camera
// zooms, a manual one switches lenses. The camera code, the zoom and the
// preset's mark change only once the camera is in use: a failed switch
// leaves them as they were.
void ExposurePanelController::selectBackLens(int lens) {
    using T = capture::DeviceType;
    // The range is checked once, here; the three-entry tables below are indexed with this number
    // unchecked.
    if (lens < 0 || lens > 2) return;
    auto& manager = screen_.cameraFeedManager();
    const auto mode = S::defaultSettings.quorinModeTag.get();
    // The switch completes later, when the controller may be gone. The completions then still
    // store the new camera's code, which lives outside the controller, and skip the panel.
    ui::Weak<ExposurePanelController> weak(this);
    if (isDepthMode(mode)) {
        // Dual (telephoto), dual-wide (wide), LiDAR (ultra-wide, where the system offers it).
        std::optional<T> type;
        // Only a starting value: where no depth camera is picked the type stays empty and the
        // method returns before the code is stored. That happens for lens 0 on a system older than
        // 15.4, where the preset then changes nothing.
        auto code = CameraCode::backWideAngle;
        if (lens == 2) type = T::builtInDualCamera, code = CameraCode::dual;
        else if (lens == 1) type = T::builtInDualWideCamera, code = CameraCode::dualWide;
        else if (ui::ProcessInfo::shared().isOperatingSystemAtLeast({15, 4, 0}))
            type = T::builtInLiDARDepthCamera, code = CameraCode::lidarDepth;
        if (!type) return;
        manager.selectCamera(*type, capture::DevicePosition::back, [weak, code, lens](bool switched) {
            if (!switched) return;
            // Stored ahead of followCameraInUse below, which reads it to decide whether focus can
            // be set.
            S::runTimeValues.currentCameraCode = storedCode(code);
            auto* self = weak.get();
            if (!self) return;
            self->markZoomPreset(lens);
            self->closeAfterLensSwitch();
            self->followCameraInUse();
        });
        return;
    }
    auto* panel = screen_.exposurePanel.get();
    auto* zoom = panel ? panel->ManualZoomList.get() : nullptr;
    if (!S::defaultSettings.isCameraManual.get()) {
        // For the automatic camera the presets are zoom factors on the camera in use: lens 0 gives
        // 1x, 1 gives 2x and 2 gives 5x. The same numbers select physical lenses on the manual
        // camera further down.
        static constexpr std::array<float, 3> factors = {1.0f, 2.0f, 5.0f};
        const float factor = factors[static_cast<std::size_t>(lens)];
        // As the ruler and the pinch: no zoom the shutter would throw away.
        if (factor != 1.0f && refusesRawZoom(screen_)) {
            showMessage("bayerRawZoomError");
            return;
        }
        screen_.setZoomFactor(factor);
        currentZoomFactor = factor;
        if (zoom) zoom->selectDirectly(factor, false);
        // Without a camera nothing zoomed.
        if (screen_.activeVideoDevice()) markZoomPreset(lens);
        return;
    }
    // This table and the one of codes run in step: entry 2 pairs the telephoto device with the
    // telephoto code. Changing the order of one alone would store the code of a camera that is not
    // in use.
    static constexpr std::array<T, 3> types = {T::builtInUltraWideCamera, T::builtInWideAngleCamera, T::builtInTelephotoCamera};
    static constexpr std::array<CameraCode, 3> codes = {CameraCode::ultraWide, CameraCode::backWideAngle,
                                                        CameraCode::telephoto};
    manager.selectCamera(types[static_cast<std::size_t>(lens)], capture::DevicePosition::back,
                         [weak, lens, code = codes[static_cast<std::size_t>(lens)]](bool switched) {
                             if (!switched) return;
                             S::runTimeValues.currentCameraCode = storedCode(code);
                             // The new lens starts at its own 1x. A factor reached on the former
                             // lens, say 3, would otherwise still be counted as the present zoom.
                             currentZoomFactor = 1;
                             auto* self = weak.get();
                             if (!self) return;
                             // Looked up again rather than captured from the call, since the panel
                             // may have gone while the camera was switching.
                             auto* panel = self->screen_.exposurePanel.get();
                             if (auto* zoom = panel ? panel->ManualZoomList.get() : nullptr)
                                 zoom->selectDirectly(1.0f, false);
                             self->markZoomPreset(lens);
                             self->closeAfterLensSwitch();
                             self->followCameraInUse();
                         });
}

void ExposurePanelController::setShutterSpeed(float value) {
    auto* device = screen_.activeVideoDevice();
    if (!device) return;
    auto format = device->activeFormat();
    if (!format) return;
    // The ruler's value is a position, not seconds: it is mapped onto the durations the current
    // format allows, so the same position can mean another speed after a format change. The result
    // is kept in the field from which applyCustomExposure takes it.
    configShutterSpeed_ = exposureDurationForSliderValue(value, format->minExposureDuration.seconds(),
                                                         format->maxExposureDuration.seconds());
    foundation::debug("configShutterSpeed : " + std::to_string(configShutterSpeed_));
    applyCustomExposure();
}

// Sets the kept duration together with the ISO the camera has at this moment, so a new shutter
// speed leaves the sensitivity alone and the brightness changes with it. From the lock on, each
// way out must release it: the early returns do so themselves, the accepted change does so in its
// completion.
void ExposurePanelController::applyCustomExposure() {
    auto* device = screen_.activeVideoDevice();
    if (!device) return;
    configISO = device->iso();
    if (auto error = device->lockForConfiguration()) {
        foundation::error(error->message);
        return;
    }
    auto format = device->activeFormat();
    if (!format || !device->isExposureModeSupported(capture::ExposureMode::custom)) {
        device->unlockForConfiguration();
        return;
    }
    auto duration = pix::MediaTime::makeWithSeconds(configShutterSpeed_, kNanoseconds);
    foundation::debug("configShutterSpeed : " + std::to_string(configShutterSpeed_));
    foundation::debug("exposureDuration : " + duration.text());
    foundation::debug("exposureTargetOffset : " + std::to_string(configISO));
    const bool isoRefused = configISO > format->maxISO || configISO == 0;
    // Both limits are excluded: with a format of 0.001 to 0.5 s, 0.4 passes while 0.5 itself is
    // refused. The test uses the rounded media time, the value the device would really be given.
    const bool durationInside =
        duration.seconds() < format->maxExposureDuration.seconds() && duration.seconds() > format->minExposureDuration.seconds();
    if (isoRefused || !durationInside) {
        foundation::error("could not set exposureDuration and iso val");
        device->unlockForConfiguration();
        return;
    }
    foundation::debug("exposureDuration is correct : " + duration.text());
    // The device stays locked until the change has reached a frame; the
    // completion runs on the device's queue and holds the device's input so
    // a camera switch meanwhile cannot free it.
    auto input = screen_.cameraFeedManager().videoDeviceInput();
    auto refused = device->setExposureModeCustom(duration, configISO, [input](pix::MediaTime time) {
        foundation::debug("time : " + time.text());
        input->device()->unlockForConfiguration();
    });
    // A refused change is unlocked here, an accepted one by the completion above. Unlocking here
    // in both cases would release the device before the change had taken effect.
    if (refused) device->unlockForConfiguration();
}

bool ExposurePanelController::didSelectZoomValue(float factor) {
    startContinuousHaptic();
    // 1x is the RAW photo's own zoom.
    if (factor > 1 && refusesRawZoom(screen_) && !S::defaultSettings.isCameraManual.get()) {
        showMessage("bayerRawZoomError");
        // The ruler and the zoom value go back to the camera's zoom.
        auto* device = screen_.activeVideoDevice();
        // Needs the panel and a camera: without a camera there is no real zoom to return the ruler
        // to.
        if (auto* panel = screen_.exposurePanel.get(); panel && device)
            panel->showZoomOnRuler(float(device->videoZoomFactor()));
        return false;
    }
    screen_.setZoomFactor(factor);
    return true;
}

void ExposurePanelController::updateExposurePanelHeight(bool isZoomOn, bool iswbOn, bool isProgramOn) {
    // A base height of 85 and 40 more for each open row: zoom and white balance together give 165,
    // all three rows 205.
    const double height = 85 + 40 * (int(isZoomOn) + int(iswbOn) + int(isProgramOn));
    MainView& screen = screen_;
    ui::animate(kPanelAnimation, [&screen, height] {
        foundation::debug("exposurePanelHeight :" + std::to_string(height));
        if (screen.exposurePanelHeight) screen.exposurePanelHeight->setConstant(height);
        // The layout runs inside the animation block, which is what makes the new height glide;
        // left to the next layout pass, the panel would jump.
        screen.view().layoutIfNeeded();
    });
}

void ExposurePanelController::didSelectTorchLevel(float level) {
    // Comes before the checks, so the ruler is felt under the finger even when the torch does not
    // follow it.
    if (screen_.audioHaptic) screen_.audioHaptic->startContinuousPlayer();
    if (S::defaultSettings.selectedFlashModeId.get() == flashModeBlockingTorch) return;
    // Only a torch already on follows the ruler; the torch button turns it on.
    auto* device = screen_.activeVideoDevice();
    if (device && device->hasTorch() && device->torchMode() == capture::TorchMode::on) screen_.setTorchLevel(level);
}

void ExposurePanelController::didselectBrightnessValue(float value) {
    if (screen_.audioHaptic) screen_.audioHaptic->startContinuousPlayer();
    foundation::debug("didselectBrightnessValue : " + std::to_string(value));
    // An exact comparison, so 0.1 alone is skipped and its neighbours are applied. The screen then
    // keeps the brightness it had.
    if (value == unappliedBrightness) return;
    // This is the brightness of the phone's own display; the exposure and the recorded picture do
    // not change with it.
    ui::Screen::main().setBrightness(value);
}

}  // namespace quorin
