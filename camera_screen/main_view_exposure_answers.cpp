// The camera screen's answers to the manual exposure panel: each ruler
// choice becomes a device change, a stored value, a haptic tick and, after
// exposure changes, the over-exposure flash; section events show their info
// line and help; zoom presets switch lenses or zoom per mode.
#include <array>
#include <cmath>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/audio_haptic.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"

namespace quorin {

namespace {

namespace S = MainSettings;

constexpr double kPanelAnimation = 0.5;

// Decides two things below: the photo quality priority when the exposure section opens, and
// whether the zoom ruler is refused on an automatic camera.
bool isRawFileFormat() {
    auto id = S::defaultSettings.selectedFileFormatId.get();
    return id == 3 || id == 4;
}

// Info key and help topic of each section event, by code.
struct EventAnswer {
    const char* key;
    // Empty when the event shows its info line without opening a help topic.
    std::optional<QuorinHelp> help;
};
// The index is the numeric value of ExposurePanelEvent, so the rows must stay in the order of that
// enum: code 3 finds "zoomAndFocus" with the focus bar help, code 14 finds "wbCustom" without
// help. A new event needs its row at the matching place.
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

}  // namespace

// Returns null for a code outside the table. handleExposurePanelEvent relies on this as its bounds
// check before it indexes the same table for the help topic.
const char* exposurePanelEventKey(int event) {
    if (event < 0 || event >= static_cast<int>(eventAnswers().size())) return nullptr;
    return eventAnswers()[static_cast<std::size_t>(event)].key;
}

// The panel must already exist, as it is used here without a test. The delegate is set before
// setUpPanel, so that the screen is in place to answer during the set-up, and it is held weakly,
// so the panel does not keep the screen alive.
void MainView::setupExposurePanel() {
    exposurePanel->delegate = ui::Weak<ExposurePanelDelegate>(this);
    exposurePanel->setUpPanel();
}

void MainView::startContinuousHaptic() {
    if (audioHaptic) audioHaptic->startContinuousPlayer();
}

void MainView::stopContinuousHaptic() {
    if (audioHaptic) audioHaptic->stopContinuousPlayer();
}

void MainView::showExposurePanelMessage(const std::string& key) {
    showInfoMessage(LocalizationTool::shared().lookupLocalizedString(key));
}

void MainView::didSelectISOValue(float iso) {
    if (S::defaultSettings.quorinModeTag.get() == depthVideoMode) return;
    auto* device = activeVideoDevice();
    // Custom exposure takes a duration and an ISO together, so the duration in use is handed back
    // and the ISO alone changes. The 0 for a missing device is never applied, because setISO
    // returns first in that case.
    setISO(device ? device->exposureDuration().seconds() : 0, iso);
    currentIso = iso;
    startContinuousHaptic();
    setExposurePeakingActive(true);
}

void MainView::didSelectShutterSpeedValue(float value) {
    startContinuousHaptic();
    if (activeVideoDevice()) {
        // Written as a negated comparison so that NaN is refused along with 0 and negative values.
        // A refused value returns before currentShutter and the over-exposure flash are touched;
        // the haptic has already started.
        if (!(value > 0) || value > shutterRulerMaximum) {
            foundation::debug("found unsupported shutter value");
            return;
        }
        setShutterSpeed(value);
        // The shutter ruler reopens at this value when its section is next chosen.
        currentShutter = value;
    }
    setExposurePeakingActive(true);
}

void MainView::didselectExposureValue(float value) {
    startContinuousHaptic();
    foundation::debug("didselectExposureValue : " + std::to_string(value));
    // The automatic mode goes first because the bias shifts what automatic metering aims for; a
    // custom exposure left from the shutter or ISO ruler would not follow it. The two calls lock
    // and unlock the device separately.
    setExposureMode(capture::ExposureMode::continuousAutoExposure);
    setExposureTargetBias(value);
    // The text and currentExposure take the ruler's value as it came, while setExposureTargetBias
    // clamps the value sent to the device.
    S::runTimeValues.exposureOffsetText = biasText(value);
    currentExposure = value;
    setExposurePeakingActive(true);
}

void MainView::didselectWBValue(float kelvin) {
    foundation::debug("didselectWBValue");
    startContinuousHaptic();
    auto* device = activeVideoDevice();
    // Checked before currentWb and the text are written, so a camera without custom gains keeps
    // both as they were.
    if (!device || !device->isLockingWhiteBalanceWithCustomDeviceGainsSupported()) return;
    currentWb = kelvin;
    // Temperature and tint are set as a pair, so the present tint is read first and passed back,
    // which makes the Kelvin ruler move the temperature alone.
    const float tint = currentTemperatureAndTint().tint;
    foundation::debug("tempAndTint.tint :" + std::to_string(tint));
    setWhiteBalanceTemperatureAndTint(kelvin, tint);
    // The cast drops the fraction rather than rounding: 5249.8 reads "5249".
    S::runTimeValues.whiteBalanceText = std::to_string(static_cast<long>(kelvin));
}

// The counterpart of didselectWBValue: here the present temperature is read back and kept while
// the tint is replaced. The Kelvin text is left alone, since the requested temperature does not
// change.
void MainView::didselectTiltValue(float tint) {
    foundation::debug("didselectTiltValue");
    startContinuousHaptic();
    auto* device = activeVideoDevice();
    if (!device || !device->isLockingWhiteBalanceWithCustomDeviceGainsSupported()) return;
    auto current = device->temperatureAndTintValues(device->deviceWhiteBalanceGains());
    foundation::debug("tempAndTint.tint :" + std::to_string(current.tint));
    setWhiteBalanceTemperatureAndTint(current.temperature, tint);
}

void MainView::didSelectWhiteBalanceMode(WbType preset) {
    startContinuousHaptic();
    auto* device = activeVideoDevice();
    if (!device) return;
    // Read before anything changes, because the presets below keep this tint, and a preset without
    // a Kelvin value of its own keeps this temperature too.
    const auto current = currentTemperatureAndTint();
    // Automatic hands white balance back to the camera, so it sets a mode instead of gains and
    // leaves before the Kelvin presets.
    if (preset == WbType::automatic) {
        if (auto error = device->lockForConfiguration()) {
            foundation::error(error->text());
            return;
        }
        (void)device->setWhiteBalanceMode(capture::WhiteBalanceMode::continuousAutoWhiteBalance);
        device->unlockForConfiguration();
        // The chosen Kelvin value no longer holds: the line reads the camera's.
        readAutoWhiteBalanceText(*device);
        return;
    }
    // The starting value stands for a preset that has no case below, such as custom. Cloudy, for
    // example, replaces it with 6000, sends that with the present tint, and the text reads "6000".
    float kelvin = current.temperature;
    switch (preset) {
        case WbType::sunny: kelvin = 5200; break;
        case WbType::cloudy: kelvin = 6000; break;
        case WbType::tungsten: kelvin = 3000; break;
        case WbType::shade: kelvin = 7500; break;
        case WbType::flash: kelvin = 4000; break;
        default: break;
    }
    setWhiteBalanceTemperatureAndTint(kelvin, current.tint);
    S::runTimeValues.whiteBalanceText = std::to_string(static_cast<long>(kelvin));
}

// Readies the camera and the ruler as a section opens: the photo quality priority is set even
// without a device, while the shutter and ISO rulers are left alone when there is none.
void MainView::didSelectExposureMenuType(selectedExposureMenuType type) {
    auto& manager = cameraFeedManager();
    auto* device = activeVideoDevice();
    auto format = device ? device->activeFormat() : nullptr;
    switch (type) {
        case selectedExposureMenuType::exposure: {
            manager.setPhotoQualityPrioritization(isRawFileFormat() ? 0 : 2);
            foundation::debug("didSelectExposureMenuType exposure");
            const float lo = device ? device->minExposureTargetBias() : 2;
            const float hi = device ? device->maxExposureTargetBias() : 2;
            if (auto* ruler = exposurePanel ? exposurePanel->selectionList.get() : nullptr) ruler->setRange(lo, hi, 0.05f, 0);
            break;
        }
        case selectedExposureMenuType::shutterSpeed:
            manager.setPhotoQualityPrioritization(0);
            if (device)
                if (auto* ruler = exposurePanel ? exposurePanel->shutterSpeedPanelList.get() : nullptr)
                    ruler->setRange(0, shutterRulerMaximum, 0.01f, currentShutter);
            break;
        case selectedExposureMenuType::iso:
            manager.setPhotoQualityPrioritization(0);
            // The limits of the ISO ruler come from the active format, so without one there is no
            // range to set.
            if (!device || !format) break;
            // A camera that cannot take a custom exposure would ignore the ruler, since setISO
            // makes the same test, so the range stays unset and a warning is printed.
            if (!device->isExposureModeSupported(capture::ExposureMode::custom)) {
                foundation::warning("Manual ISO is not available in dual lens mode.");
                break;
            }
            // The ruler's maximum is the span of the range, as the ruler has always been set.
            if (auto* ruler = exposurePanel ? exposurePanel->isoPanelList.get() : nullptr)
                ruler->setRange(format->minISO, format->maxISO - format->minISO, 100, currentIso);
            break;
        default: break;
    }
}

void MainView::handleExposurePanelEvent(ExposurePanelEvent event) {
    auto& settings = S::defaultSettings;
    auto& values = S::runTimeValues;
    // Leaving the focus section ends the focus peaking it showed.
    if (!values.isLiveFilterSelected.get() && settings.quorinModeTag.get() == photoMode && ifFocusPanelActive &&
        settings.isFocusPeakOn.get()) {
        // The stored setting isFocusPeakOn stays as it is; what ends here is the peaking now on
        // screen, its filters and its overlay.
        values.isFocusPeakingActive = false;
        cameraFeedManager().clearFilters();
        setPeakingOverlayHidden(true);
    }
    // Cleared only after the test above has read it, since it tells whether the section being left
    // was the focus one. The zoom and focus event sets it again further down.
    ifFocusPanelActive = false;
    startContinuousHaptic();
    const int code = static_cast<int>(event);
    const char* key = exposurePanelEventKey(code);
    // A code without a table row stops here, after the focus clean-up and the haptic but before
    // any message, help or device change.
    if (!key) return;
    showExposurePanelMessage(key);
    if (auto help = eventAnswers()[static_cast<std::size_t>(code)].help) helpText(*help);
    auto* device = activeVideoDevice();
    switch (event) {
        case ExposurePanelEvent::zoomAndFocusOpened:
            // The focus ruler starts from where the lens is now, or from 0 without a device, so
            // that it does not show a stale position.
            if (auto* focus = exposurePanel ? exposurePanel->manualFocusList.get() : nullptr)
                focus->selectValue(false, false, device ? device->lensPosition() : 0);
            ifFocusPanelActive = true;
            break;
        case ExposurePanelEvent::exposureChosen: setExposureMode(capture::ExposureMode::continuousAutoExposure); break;
        case ExposurePanelEvent::shutterSpeedChosen: setExposureMode(capture::ExposureMode::custom); break;
        case ExposurePanelEvent::isoChosen:
            // The ruler is moved to the ISO the camera is using at this moment, which automatic
            // exposure may have changed since the last manual choice.
            if (auto* iso = exposurePanel ? exposurePanel->isoPanelList.get() : nullptr)
                iso->selectDirectly(device ? device->iso() : 0, true);
            break;
        // Custom white balance starts from what the camera has now: both rulers move to the
        // present tint and temperature. Without a usable reading both are sent to 0.
        case ExposurePanelEvent::wbCustom: {
            const auto current = currentTemperatureAndTint();
            if (auto* tint = exposurePanel ? exposurePanel->tiltRulerList.get() : nullptr)
                tint->selectDirectly(current.tint, true);
            if (auto* kelvin = exposurePanel ? exposurePanel->wbRulerList.get() : nullptr)
                kelvin->selectDirectly(current.temperature, true);
            break;
        }
        default: break;
    }
}

// Puts away the ND menu, the tool panels and the panel's own sections, whose ranges and values
// belonged to the previous lens. The focus flag is cleared as well, so the next panel event does
// not run the focus peaking clean-up.
void MainView::closeAfterLensSwitch() {
    ui::animate(kPanelAnimation, [this] { hideNDSelectionMenu(); });
    ifFocusPanelActive = false;
    ui::animate(kPanelAnimation, [this] { closeToolPanels(); });
    if (exposurePanel) exposurePanel->closeSubPanels();
}

void MainView::setManualFocusUsable(bool usable) {
    // The ruler is dimmed as well as disabled, so that it looks unavailable instead of failing to
    // respond.
    if (auto* focus = exposurePanel ? exposurePanel->manualFocusList.get() : nullptr) {
        focus->setUserInteractionEnabled(usable);
        focus->setAlpha(usable ? 1.0 : 0.5);
    }
}

void MainView::didSelectZoomPreset(int preset) {
    selectBackLens(preset);
    const auto mode = S::defaultSettings.quorinModeTag.get();
    // The depth modes are left out of the photo size update; in the others it follows both the
    // zoom presets and the lens switches.
    if (!isDepthMode(mode)) cameraFeedManager().updateMaxPhotoDimensions();
}

// The depth modes switch between the depth cameras, an automatic camera
// zooms, a manual one switches lenses. The camera code and the zoom change
// only once the camera is in use: a failed switch leaves both as they were.
void MainView::selectBackLens(int lens) {
    using T = capture::DeviceType;
    // The lens number indexes the three-entry arrays below, so anything outside 0 to 2 must be
    // turned away here.
    if (lens < 0 || lens > 2) return;
    auto& manager = cameraFeedManager();
    const auto mode = S::defaultSettings.quorinModeTag.get();
    ui::Weak<MainView> weak(this);
    if (isDepthMode(mode)) {
        // Dual (telephoto), dual-wide (wide), LiDAR (ultra-wide, where the system offers it).
        std::optional<T> type;
        // This initial code is never stored: each branch that sets a type also sets its code, and
        // without a type the method returns below.
        auto code = CameraCode::backWideAngle;
        if (lens == 2) type = T::builtInDualCamera, code = CameraCode::dual;
        else if (lens == 1) type = T::builtInDualWideCamera, code = CameraCode::dualWide;
        else if (ui::ProcessInfo::shared().isOperatingSystemAtLeast({15, 4, 0}))
            type = T::builtInLiDARDepthCamera, code = CameraCode::lidarDepth;
        // Reached without a type when lens 0 is asked for on a system older than 15.4; the camera
        // and the open panels then stay as they are.
        if (!type) return;
        manager.selectCamera(*type, capture::DevicePosition::back, [weak, code](bool switched) {
            if (!switched) return;
            // The code is stored even if the screen has gone, because it describes the camera now
            // in use and does not belong to the screen.
            S::runTimeValues.currentCameraCode = storedCode(code);
            if (auto* screen = weak.get()) screen->closeAfterLensSwitch();
        });
        return;
    }
    auto selectZoom = [this](float factor) {
        if (auto* zoom = exposurePanel ? exposurePanel->ManualZoomList.get() : nullptr) zoom->selectDirectly(factor, false);
    };
    // An automatic camera keeps its device, and presets 0, 1 and 2 become zoom factors 1, 2 and 5.
    // setZoomFactor may hold the device to a lower maximum, while currentZoomFactor and the ruler
    // take the preset's own factor.
    if (!S::defaultSettings.isCameraManual.get()) {
        static constexpr std::array<float, 3> factors = {1.0f, 2.0f, 5.0f};
        const float factor = factors[static_cast<std::size_t>(lens)];
        setZoomFactor(factor);
        currentZoomFactor = factor;
        selectZoom(factor);
        return;
    }
    // Types and codes are parallel arrays indexed by the lens number, so they must keep the same
    // order: lens 2 selects the telephoto camera and stores the telephoto code.
    static constexpr std::array<T, 3> types = {T::builtInUltraWideCamera, T::builtInWideAngleCamera, T::builtInTelephotoCamera};
    static constexpr std::array<CameraCode, 3> codes = {CameraCode::ultraWide, CameraCode::backWideAngle,
                                                        CameraCode::telephoto};
    const bool ultraWide = lens == 0;
    manager.selectCamera(types[static_cast<std::size_t>(lens)], capture::DevicePosition::back,
                         [weak, ultraWide, code = codes[static_cast<std::size_t>(lens)]](bool switched) {
                             if (!switched) return;
                             S::runTimeValues.currentCameraCode = storedCode(code);
                             // Factors count from the selected lens, so after a switch the zoom
                             // starts again at 1 and the ruler is moved to match.
                             currentZoomFactor = 1;
                             auto* screen = weak.get();
                             if (!screen) return;
                             if (auto* zoom = screen->exposurePanel ? screen->exposurePanel->ManualZoomList.get() : nullptr)
                                 zoom->selectDirectly(1.0f, false);
                             screen->closeAfterLensSwitch();
                             // Manual focus is turned off for the ultra-wide lens and back on for
                             // the other two; without the second half the ruler would stay
                             // disabled after leaving the ultra-wide.
                             screen->setManualFocusUsable(!ultraWide);
                         });
}

void MainView::didSelectZoomValue(float factor) {
    startContinuousHaptic();
    // Zooming with these file formats is refused while the camera is automatic, with a message in
    // place of the change. A manual camera passes this test.
    if (isRawFileFormat() && !S::defaultSettings.isCameraManual.get()) {
        showExposurePanelMessage("bayerRawZoomError");
        return;
    }
    setZoomFactor(factor);
}

void MainView::updateExposurePanelHeight(bool isZoomOn, bool iswbOn, bool isProgramOn) {
    // The base height is 85, and each open section adds 40: one open section gives 125, all three
    // give 205.
    const double height = 85 + 40 * (int(isZoomOn) + int(iswbOn) + int(isProgramOn));
    ui::animate(kPanelAnimation, [this, height] {
        foundation::debug("exposurePanelHeight :" + std::to_string(height));
        // The constraint changes first and the layout is forced within the same animation block,
        // so the panel grows or shrinks smoothly. Without the forced layout the new height would
        // be applied at a later pass, outside the animation.
        if (exposurePanelHeight) exposurePanelHeight->setConstant(height);
        view().layoutIfNeeded();
    });
}

}  // namespace quorin
