// The camera screen's set-up for the device and the stored settings, and the
// small control helpers many other concerns call.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/device_info.h"
#include "app/core/hdr_quality_tiers.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/gestures_controller.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/nd_exposure_controller.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/settings_menu_controller.h"
#include "camera_screen/shutter_controller.h"
#include "camera_screen/theme_images.h"
#include "camera_screen/tool_panel_controller.h"
#include "camera_screen/watch_remote_controller.h"
#include "crop/panorama_capture_controls.h"
#include "platform/capture/device_discovery.h"
#include "platform/foundation/console.h"
#include "platform/media/audio_session.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

namespace quorin {

namespace S = MainSettings;

namespace {

// One row of the layout by screen height; absent values stay as they are.
struct HeightRow {
    // Compared for equality with the main screen's height; there is no nearest match, so a new
    // screen size needs a row of its own.
    double height;
    std::optional<double> top, bottom, modeToolsBottom, topMenuTop;
    // Not optional: a matching row replaces the -850 that configureForDevice starts from.
    double menuBottom;
};

// clang-format off
const HeightRow heightRows[] = {
    {568, 10, 85, 90, 10, -350},   {667, 10, 95, 100, 10, -350},  {736, 10, 105, 110, 10, -350},
    {812, 40, 130, 135, {}, -350}, {844, 40, 135, 140, {}, -350}, {896, 37, 140, 145, {}, -350},
    {926, {}, {}, {}, {}, -350},   {932, 50, {}, {}, 50, -350},   {852, 50, 135, 140, 50, -350},
    {1024, 10, 120, 125, 10, -650}, {1112, 10, 120, 125, 10, -850}, {1080, 10, 120, 125, 10, -650},
    {1366, 10, 120, 125, 10, -850}, {1194, 10, 120, 125, 10, -850}, {1180, 10, 120, 125, 10, -850},
    {1133, 10, 120, 125, 10, -850},
};
// clang-format on

// Between the status strip and the row of chips under it.
constexpr double kStatusStripGap = 3;

// A missing button is skipped, so callers can pass an outlet without checking it.
void setImage(ui::Button* button, const std::string& name) {
    if (button) button->setImage(ui::Image::named(name), ui::ControlStates::normal);
}
void setBackground(ui::Button* button, const std::string& name) {
    if (button) button->setBackgroundImage(ui::Image::named(name), ui::ControlStates::normal);
}

// Shortest text that reads back, with at least one decimal.
std::string decimalText(double value) {
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // the error code is not looked at.
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // 812 becomes "812.0", while 0.5 and an exponent form such as 1e+30 stay as they are.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

// Gives used over total in units of 2^30 bytes, each rounded down on its own: 64 units in total
// with 40.5 available leaves 23.5 used and reads "23/64GB".
std::string diskSpaceText(std::int64_t totalBytes, std::int64_t availableBytes) {
    constexpr std::int64_t gigabyte = std::int64_t{1} << 30;
    // setUpScreen passes 0 when the total could not be read.
    if (totalBytes <= 0) return "0/0GB";
    // More available than the total counts as nothing used, not as a negative figure.
    std::int64_t used = std::max<std::int64_t>(totalBytes - availableBytes, 0);
    return std::to_string(used / gigabyte) + "/" + std::to_string(totalBytes / gigabyte) + "GB";
}

// Brings the screen from its loaded state to the stored settings. The device's layout comes first,
// then the stored mode, then the panels' delegates and the icons that mirror settings.
// applySettingsToScreen covers the theme, the labels, the audio session and the watch.
void MainView::setUpScreen() {
    resumeSessionButton->setHidden(true);
    previewMetalView->setRotation(PreviewRotation::rotate0Degrees);
    previewMetalView->setMirroring(false);
    previewMetalView->setTextureCache(nullptr);

    // Comes early because it fills the preview insets and the menus' parked position, which
    // setPreviewFullScreen and parkedMenuBottom read.
    configureForDevice();
    exposurePanelController().setupExposurePanel();
    updateGalleryThumbnail();

    // The list's height and its open state change together, so the film list starts collapsed in
    // both.
    filmListHeight->setConstant(0);
    filmList->isFilterMenuOpen = isFilterMenuOpen::no;
    exposurePanelBottom->setConstant(0);

    gestures_->attachPans();
    // The back swipe could otherwise pop this screen while a pan is meant. Without a navigation
    // controller there is nothing to turn off.
    if (auto* nav = navigationController()) nav->setInteractivePopGestureEnabled(false);

    selectCameraMode(static_cast<int>(S::defaultSettings.quorinModeTag.get()));

    connectToolPanels();

    auto& settings = S::defaultSettings;
    setImage(infoButton.get(), settings.isInfoOn.get() ? "infoOn" : "infoOff");
    setImage(helpButton.get(), settings.isHelpOn.get() ? "help_iconOn" : "help_icon");
    settingsMenu().updateGridOverlay();
    settingsMenu().updateFileFormatIcon();
    showCameraManualState();

    // The cast picks the interface through which the list reports to its controller. For the two
    // lists below, the delegate is in place before their set-up call, so a choice reported during
    // set-up has a receiver.
    settingsShutterTimer->delegate = static_cast<ShutterTimerDelegate*>(shutter_.get());
    settingsBrightnessControlList->selectDelegate = static_cast<BrightnessPanelListDelegate*>(exposurePanelController_.get());
    settingsBrightnessControlList->setUpRuler();
    settingsVideoQualitySelectorList->selectDelegate = static_cast<VideoPresetSelectionListDelegate*>(recording_.get());
    settingsVideoQualitySelectorList->setUpList();

    foundation::debug("ainSettings.screenBrightnessValue : " + decimalText(ui::Screen::main().brightness()));
    updateVideoQualityIcon();

    S::runTimeValues.diskSpaceText = diskSpaceText(totalDiskSpace().value_or(0), availableDiskSpace());

    // An id without an entry, such as the 7 that didSelectTorchLevel tests for, leaves the
    // button's picture unchanged.
    static const std::map<std::int64_t, const char*> flashImages = {{0, "flashOff"}, {1, "flashOn"}, {2, "flashAuto"}};
    if (auto it = flashImages.find(settings.selectedFlashModeId.get()); it != flashImages.end())
        setBackground(flashButton.get(), it->second);
    // The torch picture follows the run-time state, whereas the flash picture follows a stored
    // setting.
    static const std::map<std::int64_t, const char*> torchImages = {{0, "torchOff"}, {1, "torchOn"}};
    if (auto it = torchImages.find(S::runTimeValues.torchState.get()); it != torchImages.end())
        setBackground(torchButton.get(), it->second);

    settingsMenu().showAspectRatio(settings.currentAspectratioId.get());
}

// The pickers of the one modeTools panel are split among several controllers, and each connects
// its own. A new picker needs its delegate set on this path, or its choices reach nobody.
void MainView::connectToolPanels() {
    recording_->connectPickers(*modeTools);
    setUpFilterPanel();
    modeTools->delegate = static_cast<ModeToolsDelegate*>(toolPanel_.get());
    hdrBracket_->connectRulers(*modeTools);
    ndExposure_->connectRulers(*modeTools);
    setUpDepthEffects();
    // The panorama ruler reports to the panel's controls.
    if (auto* ruler = modeTools->panoramaList.get()) ruler->selectDelegate = panoramaControls.get();
    dualVideo_->connectPickers(*modeTools);
}

// Mirrors isCameraManual in the settings menu. HDR's own manual choice is open only while the
// camera is manual, so the automatic branch dims and blocks that button.
void MainView::showCameraManualState() {
    auto& settings = S::defaultSettings;
    if (settings.isCameraManual.get()) {
        hdriCont->setAlpha(1);
        hdriSettingButton->setUserInteractionEnabled(true);
        setImage(manualButton.get(), "manualIcon");
        settingsManualLabel->setText("Manual");
    } else {
        // The stored HDR choice is overwritten, not just hidden: going back to manual starts from
        // automatic HDR.
        settings.isHDRManual = 0;
        setImage(hdriSettingButton.get(), "autoIcon");
        if (settings.quorinModeTag.get() == hdrMode) hdrBracket().setHdrRulerButtonVisible(true);
        hdriCont->setAlpha(0.3);
        hdriSettingButton->setUserInteractionEnabled(false);
        setImage(manualButton.get(), "autoIcon");
        settingsManualLabel->setText("Auto");
    }
    ui::animate(0.5, [this] { exposurePanel->configureZoomPresets(); });
    // Read after the branches because the automatic one may just have reset it. 1 gives the manual
    // icon, 0 the automatic one, and other values the semi-manual one.
    auto hdrManual = settings.isHDRManual.get();
    setImage(hdriSettingButton.get(), hdrManual == 1 ? "manualIcon" : hdrManual == 0 ? "autoIcon" : "semi_ManualIcon");
}

// Fits the layout to the screen's height, then shows the modes that the cameras found can serve.
// Heights without a row keep the insets and constraints they had and park the menus at -850.
void MainView::configureForDevice() {
    auto& settings = S::defaultSettings;
    // The tier is worked out from physical memory only while the automatic choice is on; otherwise
    // the stored quality stands.
    if (settings.autoCalculateHDRImageQuality.get())
        applyHdrQualityTier(ui::ProcessInfo::shared().physicalMemory(), settings);

    // The fallback for a height without a row. A matching row changes this member but not the two
    // constraints set next, which stay at -850 here.
    modeAndSettingsMenuBottom = -850;
    modesMenuBottom->setConstant(-850);
    settingsMenuBottom->setConstant(-850);

    double height = ui::Screen::main().bounds().height();
    foundation::debug(" UIScreen.main.bounds.height : " + decimalText(height));
    // The row of flash, torch and timer chips stays under the status strip:
    // lifted to the screen's top it would cover the strip's texts.
    const double belowStatusStrip = statusView ? statusView->frame().maxY() + kStatusStripGap : 0;
    for (const auto& row : heightRows) {
        // Heights are unique in the table, so at most one row applies. At 812 the insets become 40
        // and 130 and modeToolsBottom 135, while topMenuTop stays; at 926 only the menus' parked
        // position changes.
        if (row.height != height) continue;
        if (row.top) previewContainerTop = *row.top;
        if (row.bottom) previewContainerBottom = *row.bottom;
        if (row.modeToolsBottom) modeToolsBottom->setConstant(*row.modeToolsBottom);
        // The lower of the two positions wins: if the strip ends at 54, belowStatusStrip is 57 and
        // beats a row's 50. With no status view it is 0 and the row's value stands.
        if (row.topMenuTop) topMenuTop->setConstant(std::max(*row.topMenuTop, belowStatusStrip));
        modeAndSettingsMenuBottom = row.menuBottom;
    }
    // The flag is raised here and not lowered for other heights.
    if (height == 932) S::runTimeValues.isLargeScreenLayout = true;
    exposurePanel->applyThirdPresetTitle();

    bool full = settings.isHoodFullScreen.get();
    setImage(camCaseButton.get(), full ? "fullScreenIcon" : "camCaseIcon");
    // Has to follow the loop, since leaving full screen uses the insets chosen there.
    setPreviewFullScreen(full);
    setImage(dofButton.get(), S::runTimeValues.isDepthOfFieldOn.get() ? "doficonOn" : "doficonOff");

    // The three entries start hidden and the loop can only reveal them, so one suitable camera is
    // enough and a later type cannot hide them again.
    dualVideoCont->setHidden(true);
    depthVideoCont->setHidden(true);
    photoDepthCont->setHidden(true);
    auto types = discoverDeviceTypes();
    using T = capture::DeviceType;
    for (T type : types) {
        bool dual = false, depth = false;
        switch (type) {
            // The camera flags are raised for what is found and not lowered for what is absent.
            // Dual video and depth are decided apart: built-in dual brings depth alone, while
            // ultra-wide brings both.
            case T::builtInTripleCamera: settings.builtInTripleCamera = true; dual = depth = true; break;
            case T::builtInWideAngleCamera: settings.builtInWideAngleCamera = true; break;
            case T::builtInUltraWideCamera: settings.builtInUltraWideCamera = true; dual = depth = true; break;
            case T::builtInTelephotoCamera: settings.builtInTelephotoCamera = true; break;
            case T::builtInDualCamera: settings.builtInDualCamera = true; depth = true; break;
            case T::builtInDualWideCamera: settings.builtInDualWideCamera = true; dual = depth = true; break;
            case T::builtInLiDARDepthCamera: settings.builtInLiDARDepthCamera = true; break;
            case T::builtInTrueDepthCamera: settings.builtInTrueDepthCamera = true; dual = depth = true; break;
            case T::builtInMicrophone: break;
        }
        if (dual) dualVideoCont->setHidden(false);
        if (depth) {
            depthVideoCont->setHidden(false);
            photoDepthCont->setHidden(false);
        }
    }
    // Saved once after the loop, so the camera flags raised above are stored together.
    saveSettings();
    exposurePanel->configureZoomPresets();
    if (!settings.isApplePRoRawSupported.get()) proRawButton->setHidden(true);
    // The support button keeps its own look only when the triple, ultra-wide and dual-wide flags
    // are all raised; one missing is enough for the plain text and icon.
    if (!(settings.builtInTripleCamera.get() && settings.builtInUltraWideCamera.get() &&
          settings.builtInDualWideCamera.get())) {
        supportLabel->setText("Support");
        setImage(supportButton.get(), "supportIcon");
    }
}

// Lists the type of each device found, so a type can occur twice, for instance with a front and a
// back camera. The caller only raises flags, so repeats do no harm.
std::vector<capture::DeviceType> MainView::discoverDeviceTypes() const {
    using T = capture::DeviceType;
    std::vector<T> wanted = {T::builtInWideAngleCamera, T::builtInTelephotoCamera, T::builtInMicrophone,
                             T::builtInTripleCamera,    T::builtInDualCamera,      T::builtInUltraWideCamera,
                             T::builtInDualWideCamera,  T::builtInTrueDepthCamera};
    // This device type exists from iOS 15.4 on, so older systems are not asked for it.
    if (ui::ProcessInfo::shared().isOperatingSystemAtLeast({15, 4, 0})) wanted.push_back(T::builtInLiDARDepthCamera);
    capture::DiscoverySession discovery(wanted, capture::MediaType::video, capture::DevicePosition::unspecified);
    std::vector<T> found;
    for (const auto& device : discovery.devices()) found.push_back(device->deviceType());
    return found;
}

// Brings icons, theme, labels and previews in line with the settings. The observation guard below
// lets it run repeatedly without stacking volume observers.
void MainView::applySettingsToScreen() {
    updateVideoQualityIcon();
    settingsMenu().updateTimerTypeIcons();
    settingsMenu().updateMicTypeButton();
    settingsMenu().updateFileFormatIcon();
    settingsMenu().updateHDRModeIcon();
    applyThemeImage();
    applyOverexposureColor();
    dualVideo().layoutMultiCameraPreviews();

    auto& session = media::AudioSession::shared();
    // A true result counts as failure: it is logged and no volume observation starts, but the rest
    // of the method still runs.
    if (session.setActive(true)) {
        foundation::error("Error");
    } else if (!volumeObservation_.active()) {
        // One observation while the screen shows: a second would shoot twice.
        ui::Weak<MainView> weak(this);
        // The new level is ignored: a change in either direction counts as a press. The weak
        // reference lets the callback arrive after the screen is gone.
        volumeObservation_ = session.observeOutputVolume([weak](float) {
            if (auto* screen = weak.get()) screen->handleVolumeChange();
        });
    }
    applyLocalizedLabels();
    watchRemote().connect();

    auto& rt = S::runTimeValues;
    // Support for either format is enough to offer the button; isProResSelected then decides which
    // of the two it stands for.
    if (S::defaultSettings.quorinModeTag.get() == videoMode && (rt.isProResSupported.get() || rt.isHDRSupported.get())) {
        if (S::defaultSettings.isProResSelected.get()) {
            // The title is emptied so that an "HDR" set by the other branch does not stay over the
            // ProRes picture.
            nsRulerButton1->setTitle(std::string(), ui::ControlStates::normal);
            setBackground(nsRulerButton1.get(), "proResOFF");
            S::defaultSettings.isProResVideoEnable = true;
        } else {
            nsRulerButton1->setTitle("HDR", ui::ControlStates::normal);
            // The same picture setHDRVideoMode(false) sets: the format is on offer but not
            // switched on. The ProRes branch likewise uses the picture of its off state.
            setBackground(nsRulerButton1.get(), "selectionButtonBlack");
            S::defaultSettings.isHDRVideoEnable = true;
        }
        nsRulerButton1->setAlpha(1);
    }
    foundation::debug(std::string("MainSettings.defaultSettings.isProResSupported: ") +
                      (rt.isProResSupported.get() ? "true" : "false"));
    foundation::debug(std::string("MainSettings.defaultSettings.isHDRSupported") + (rt.isHDRSupported.get() ? "true" : "false"));
}

void MainView::applyThemeImage() {
    bool phone = ui::Device::current().userInterfaceIdiom() == foundation::UserInterfaceIdiom::phone;
    leatherImageView->setImage(themeImage(themeImageName(S::defaultSettings.selectedThemeId.get(), phone)));
}

void MainView::applyLocalizedLabels() {
    // Pairs each label outlet with its text key. The table is built once and holds member pointers
    // rather than labels, so it serves whichever MainView is running. A new label needs just a row
    // here.
    static const std::pair<ui::Weak<ui::Label> MainView::*, const char*> labels[] = {
        {&MainView::saveProgramTtitleLabel, "programTitle"},
        {&MainView::second5Label, "5sec"},
        {&MainView::second15Label, "15sec"},
        {&MainView::second30Label, "30sec"},
        {&MainView::settingsButtonLabel, "settings"},
        {&MainView::ratioLabel, "ratioTitle"},
        {&MainView::dofLabel, "dofLabel"},
        {&MainView::brightnessLabel, "brightnessLabel"},
        {&MainView::hdriLabel, "hdriLabel"},
        {&MainView::videoQualityLabel, "videoQualityLabel"},
        {&MainView::selfTimerButtonLabel, "selfTimerButtonLabel"},
        {&MainView::fileFormatLabel, "fileFormatLabel"},
        {&MainView::hoodLabel, "hoodLabel"},
        {&MainView::gridButtonLabel, "gridButtonLabel"},
        {&MainView::depthVideoLabel, "depthVideoLabel"},
        {&MainView::liveButtonLabel, "liveButtonLabel"},
        {&MainView::audioButtonLabel, "audioButtonLabel"},
        {&MainView::videoButtonlabel, "videoButtonlabel"},
        {&MainView::ndVideoButtonLabel, "ndVideoButtonLabel"},
        {&MainView::timeLapseButtonLabel, "timeLapseButtonLabel"},
        {&MainView::slowMotionButtonLabel, "slowMotionButtonLabel"},
        {&MainView::multicamButtonLabel, "multicamButtonLabel"},
        {&MainView::photoButtonLabel, "photoButtonLabel"},
        {&MainView::ndButtonlabel, "ndButtonlabel"},
        {&MainView::hdriButtonLabel, "hdriButtonLabel"},
        {&MainView::panoramaButtonLabel, "panoramaButtonLabel"},
        {&MainView::portraitButtonLabel, "portraitButtonLabel"},
    };
    auto& tool = LocalizationTool::shared();
    for (const auto& [outlet, key] : labels) {
        // The outlets are weak, so a label that is absent or already gone is skipped.
        if (auto* label = (this->*outlet).get()) label->setText(tool.lookupLocalizedString(key));
    }
}

// Locks in two steps: everything listed is blocked, then the controls the current mode still needs
// are given back. A request to free the screen may come out as a lock, so callers cannot assume it
// took effect.
void MainView::setControlsLocked(bool locked) {
    // While a take (recording, or being saved) or an ND exposure is
    // unfinished the screen stays locked: a free asked for meanwhile (a
    // photo or a countdown ending, a message, one stream's error) follows
    // once the last of them has ended.
    const bool saving = isSavingTake();
    // The argument says whether a free is being asked for, and a refusal turns the request into a
    // lock. Everything below works with the result, not with what the caller passed.
    if (!recording_->mayFreeControls(!locked)) locked = true;
    ui::View* controls[] = {nsRulerButton2.get(), nsRulerButton1.get(), multiPurposeButton.get(), filmSlotView.get(),
                            filmList.get(),       fronCamerButton.get(), modeSlectionButton.get(), menuButton.get(),
                            galleryButtonView.get(), exposurePanel.get(), shutterButton.get()};
    // Keeps the device from sleeping during a long capture, and lets it sleep again once the
    // controls are free.
    ui::Application::shared().setIdleTimerDisabled(locked);
    // Stores the outcome after the override above, so it can be true although a free was asked
    // for.
    controlsLocked_ = locked;
    for (auto* control : controls) {
        if (control) control->setUserInteractionEnabled(!locked);
    }
    // Freeing ends here, with the capture gate applied after the controls are enabled so that it
    // has the last word. The locking path ends the same way.
    if (!locked) return applyCaptureGate();
    std::vector<ui::View*> usable;
    // Modes that record leave the shutter button usable because the same button stops the take. A
    // mode without a case, such as hdrMode, gets nothing back from this list.
    switch (S::defaultSettings.quorinModeTag.get()) {
        case photoMode: case slowMotionMode: case depthVideoMode: case audioMode: usable = {shutterButton.get()}; break;
        case ndPhotoMode: usable = {multiPurposeButton.get(), shutterButton.get()}; break;
        case videoMode: case ndVideoMode: case timeLapseMode: usable = {exposurePanel.get(), shutterButton.get()}; break;
        case dualVideoMode: usable = {exposurePanel.get(), shutterButton.get(), nsRulerButton2.get(), nsRulerButton1.get()}; break;
        default: break;
    }
    for (auto* control : usable) {
        if (control) control->setUserInteractionEnabled(true);
    }
    // The record button starts no take while the last one is being saved.
    if (saving && shutterButton) shutterButton->setUserInteractionEnabled(false);
    // A self-timer countdown stays cancellable under any lock.
    if (auto* cancel = shutter_->countdownButton()) cancel->setUserInteractionEnabled(true);
    applyCaptureGate();
}

// The change is queued on the main queue, so it can be asked for from another thread and takes
// effect after the caller returns. Requests made one after another keep their order: show then
// hide ends hidden.
void MainView::setBlurVisible(bool visible) {
    ui::Weak<MainView> weak(this);
    dispatch::Queue::main().async([weak, visible] {
        auto* screen = weak.get();
        // Checked when the block runs, since the screen or its blur view may have gone in the
        // meantime.
        if (!screen || !screen->blurView) return;
        ui::animate(visible ? 0.2 : 0.8, [screen, visible] { screen->blurView->setAlpha(visible ? 1 : 0); });
    });
}

// Puts zoom back to 1 on the back wide-angle camera. Factor and camera code are set before the
// panel's calls, so whatever those read is already the new state.
void MainView::resetManualZoom() {
    currentZoomFactor = 1;
    S::runTimeValues.currentCameraCode = storedCode(CameraCode::backWideAngle);
    if (auto* zoom = exposurePanel->ManualZoomList.get()) zoom->selectDirectly(1.0f, false);
    exposurePanelController().followCameraInUse();
    exposurePanel->configureZoomPresets();
    exposurePanel->selectWideZoomPreset();
}

// Dimming also blocks presses, so the timer cannot be switched through this button meanwhile.
// isSelfTimerOn keeps its value.
void MainView::setTimerButtonDimmed(bool dimmed) {
    timerButton->setUserInteractionEnabled(!dimmed);
    timerButton->setAlpha(dimmed ? 0.5 : 1);
}

}  // namespace quorin
