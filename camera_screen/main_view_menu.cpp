// The camera settings menu: the menu button slides it up; its entries flip
// a setting at once, open one submenu in the shared 90-point row, or push
// the settings screens. Each stored choice is saved at once and repainted by
// its refresher, which reads the settings record again (icons are never
// bound to it). Ids read from the settings file are checked against their
// tables: an id outside one leaves the icon as it is.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/core/audio_haptic.h"
#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/settings_screen_hand_off.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "camera_screen/settings_menu_tags.h"
#include "camera_screen/theme_images.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/animation.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace quorin {

namespace {

namespace S = MainSettings;

constexpr double menuAnimation = 0.5;
constexpr double submenuHeight = 90;

void setImage(ui::Button* button, const char* name) {
    if (button) button->setImage(name ? ui::Image::named(name) : std::nullopt, ui::ControlStates::normal);
}

}  // namespace

// ---- submenus

ui::View* MainView::settingsSubmenu(SettingsMenuTag tag) const {
    using T = SettingsMenuTag;
    switch (tag) {
        case T::grid: return gridSubmenuView.get();
        case T::fileFormat: return fileFormatView.get();
        case T::selfTimerType: return settingsSelfTimerView.get();
        case T::microphone: return settingsMicSlectionView.get();
        case T::brightness: return settingsBrightnessControl.get();
        case T::videoQuality: return settingsVideoQualitySelector.get();
        case T::aspectRatio: return torchLevelControl.get();
        default: return nullptr;
    }
}

std::vector<ui::View*> MainView::settingsSubmenus() const {
    return {gridSubmenuView.get(),           fileFormatView.get(),  settingsSelfTimerView.get(),
            settingsBrightnessControl.get(), settingsVideoQualitySelector.get(), settingsMicSlectionView.get(),
            torchLevelControl.get()};
}

void MainView::closeSettingsSubmenus() {
    if (settingsSubmenuHeight) settingsSubmenuHeight->setConstant(0);
    setOutletAlpha(settingsInfoView.get(), 0);
    for (auto* submenu : settingsSubmenus()) setOutletAlpha(submenu, 0);
    view().layoutIfNeeded();
}

void MainView::toggleSettingsSubmenu(SettingsMenuTag tag) {
    using T = SettingsMenuTag;
    static const std::map<T, std::pair<const char*, const char*>> explanations{
        {T::grid, {"helpGrid", "helpGridDesc"}},
        {T::fileFormat, {"helpPhotoFileFormat", "helpPhotoFileFormatD"}},
        {T::selfTimerType, {"helpPhotographyContinuousShootingMode", "helpPhotographyContinuousShootingModeD"}},
        {T::microphone, {"helpMicrophoneMode", "helpMicrophoneModeD"}},
        {T::brightness, {"brightnessTitle", "brightnessDesc"}},
        {T::videoQuality, {"helpVideoPresetSelector", "helpVideoPresetSelectorD"}},
        {T::aspectRatio, {"ratioTitle", "ratioDesc"}}};
    auto* chosen = settingsSubmenu(tag);
    auto explanation = explanations.find(tag);
    if (!chosen || explanation == explanations.end()) return;
    // The grid and file-format entries open without a tick.
    if (tag != T::grid && tag != T::fileFormat && audioHaptic) audioHaptic->startContinuousPlayer();
    if (chosen->alpha() != 0) {
        ui::animate(menuAnimation, [this] { closeSettingsSubmenus(); });
        return;
    }
    showSettingsInfo(localizedText(explanation->second.second), localizedText(explanation->second.first));
    if (tag == T::brightness) placeBrightnessRulerOnScreenBrightness();
    if (tag == T::brightness || tag == T::videoQuality || tag == T::aspectRatio) {
        for (auto* submenu : settingsSubmenus())
            if (submenu != chosen) setOutletAlpha(submenu, 0);
    }
    ui::Weak<ui::View> weakChosen(chosen);
    ui::animate(menuAnimation, [this, weakChosen] {
        if (settingsSubmenuHeight) settingsSubmenuHeight->setConstant(submenuHeight);
        for (auto* submenu : settingsSubmenus()) setOutletAlpha(submenu, submenu == weakChosen.get() ? 1 : 0);
        view().layoutIfNeeded();
    });
}

void MainView::placeBrightnessRulerOnScreenBrightness() {
    auto* ruler = settingsBrightnessControlList.get();
    if (!ruler) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ui::Screen::main().brightness());
    float brightness = std::strtof(text, nullptr);
    const auto& values = ruler->valuesArray;
    auto found = std::find(values.begin(), values.end(), brightness);
    if (found == values.end()) return;
    ruler->filterListSelected = static_cast<int>(found - values.begin());
    // Placing tells nobody: the ruler streams every value it scrolls over,
    // and each would tick and set the brightness. So it jumps, unheard.
    auto listener = ruler->selectDelegate;
    ruler->selectDelegate = nullptr;
    ruler->scrollToItem({0, ruler->filterListSelected}, ui::ScrollPosition::centeredHorizontally, false);
    ruler->layoutIfNeeded();
    ruler->reloadData();
    ruler->selectDelegate = listener;
}

// ---- the menu and its entries

void MainView::closeToolPanels() {
    if (modeToolsHeight) modeToolsHeight->setConstant(0);
    if (exposurePanelBottom) exposurePanelBottom->setConstant(0);
    if (filmListHeight) filmListHeight->setConstant(0);
    if (exposurePanelHeight) exposurePanelHeight->setConstant(85);
    view().layoutIfNeeded();
}

void MainView::closeMenus() {
    ui::animate(menuAnimation, [this] { closeSettingsSubmenus(); });
    ui::animate(menuAnimation, [this] {
        if (modesMenuContainer) modesMenuContainer->setAlpha(0);
        if (settingsMenuBottom) settingsMenuBottom->setConstant(parkedMenuBottom(*settingsMenuView));
        if (modesMenuBottom) modesMenuBottom->setConstant(parkedMenuBottom(*modesMenuView));
        view().layoutIfNeeded();
    });
}

void MainView::menuButtonAction(ui::Object*) {
    if (audioHaptic) audioHaptic->startContinuousPlayer();
    ui::animate(menuAnimation, [this] {
        setOutletAlpha(modesMenuContainer.get(), 1);
        if (settingsMenuBottom) settingsMenuBottom->setConstant(0);
        if (modesMenuBottom) modesMenuBottom->setConstant(modeAndSettingsMenuBottom);
        view().layoutIfNeeded();
    });
    ui::animate(menuAnimation, [this] { hideNDSelectionMenu(); });
    ifFocusPanelActive = false;
    ui::animate(menuAnimation, [this] { closeToolPanels(); });
    if (exposurePanel) exposurePanel->closeSubPanels();
    // The menu leaves 10-bit video (ProRes or HDR) and re-applies the
    // preset; dual video keeps its own session.
    const auto& settings = S::defaultSettings;
    if (settings.quorinModeTag.get() == dualVideoMode) return;
    if (settings.isProResSelected.get())
        setProResVideoMode(false);
    else
        setHDRVideoMode(false);
    applySelectedVideoPreset();
}

void MainView::pushSettingsScreen(bool openMultiCam) {
    auto* navigation = navigationController();
    if (!navigation) return;
    auto screen = ui::ViewControllerRegistry::shared().make("SettingsView");
    if (auto* handOff = dynamic_cast<SettingsScreenHandOff*>(screen.get()))
        handOff->receiveCameraHandOff(openMultiCam ? nullptr : audioHaptic, openMultiCam);
    navigation->pushViewController(screen, true);
}

void MainView::settingsButtonsAction(ui::Object* sender) {
    using T = SettingsMenuTag;
    const auto tag = static_cast<T>(tagOf(sender));
    auto tick = [this] {
        if (audioHaptic) audioHaptic->startContinuousPlayer();
    };
    auto& settings = S::defaultSettings;
    switch (tag) {
        case T::grid:
        case T::fileFormat:
        case T::selfTimerType:
        case T::microphone:
        case T::brightness:
        case T::videoQuality:
        case T::aspectRatio: toggleSettingsSubmenu(tag); break;
        case T::previewFraming: tick(); togglePreviewFraming(); break;
        case T::cameraManual: tick(); toggleCameraManual(); break;
        case T::settings:
            closeMenus();
            isFirstOpen = true;
            pushSettingsScreen(false);
            break;
        case T::multiCamera:
            closeMenus();
            if (settings.builtInTripleCamera && settings.builtInUltraWideCamera && settings.builtInDualWideCamera) {
                isFirstOpen = true;
                closeMenus();
                pushSettingsScreen(true);
            } else if (auto* navigation = navigationController()) {
                navigation->pushViewController(ui::ViewControllerRegistry::shared().make("TutorialView"), true);
            }
            break;
        case T::help: toggleHelpDisplay(); break;
        case T::infoMessages: toggleInfoDisplay(); break;
        case T::hdrMode: {
            tick();
            // 0 -> 2 -> 1 -> 0; a value outside them stays.
            if (const auto mode = settings.isHDRManual.get(); mode >= 0 && mode <= 2) settings.isHDRManual = (mode + 2) % 3;
            saveSettings();
            updateHDRModeIcon();
            break;
        }
        default: break;
    }
}

void MainView::togglePreviewFraming() {
    auto& settings = S::defaultSettings;
    bool full = !settings.isHoodFullScreen;
    settings.isHoodFullScreen = full;
    setImage(camCaseButton.get(), full ? "fullScreenIcon" : "camCaseIcon");
    ui::animate(menuAnimation, [this, full] {
        if (previewViewContainerTop) previewViewContainerTop->setConstant(full ? 0 : previewContainerTop);
        if (previewViewContainerBottom) previewViewContainerBottom->setConstant(full ? 0 : previewContainerBottom);
        if (PreviewContainerLeading) PreviewContainerLeading->setConstant(full ? 0 : 5);
        if (PreviewContainerTrailing) PreviewContainerTrailing->setConstant(full ? 0 : 5);
        view().layoutIfNeeded();
    });
    saveSettings();
}

void MainView::toggleCameraManual() {
    auto& settings = S::defaultSettings;
    resetManualZoom();
    if (settings.isCameraManual) {
        // Automatic: the HDR mode follows and cannot be changed.
        settings.isHDRManual = 0;
        setImage(hdriSettingButton.get(), "autoIcon");
        if (settings.quorinModeTag.get() == hdrMode) setHdrRulerButtonVisible(true);
        setOutletAlpha(hdriCont.get(), 0.3);
        if (hdriSettingButton) hdriSettingButton->setUserInteractionEnabled(false);
        settings.isCameraManual = false;
        setImage(manualButton.get(), "autoIcon");
        if (settingsManualLabel) settingsManualLabel->setText(localizedText("autoLabel"));
        // Automatic runs on the multi-lens camera, whatever lens manual chose.
        selectBackCamera(true);
    } else {
        setOutletAlpha(hdriCont.get(), 1);
        if (hdriSettingButton) hdriSettingButton->setUserInteractionEnabled(true);
        settings.isCameraManual = true;
        setImage(manualButton.get(), "manualIcon");
        if (settingsManualLabel) settingsManualLabel->setText(localizedText("manualLabel"));
        // The wide lens at 1x: the device's zoom too, not only the ruler.
        selectBackCamera(false);
    }
    ui::animate(menuAnimation, [this] {
        if (exposurePanel) exposurePanel->configureZoomPresets();
        view().layoutIfNeeded();
    });
    saveSettings();
}

// ---- choices inside the submenus

void MainView::defineMenuActions() {
    defineAction("menuButtonAction:", [this](ui::Object* sender) { menuButtonAction(sender); });
    defineAction("settingsButtonsAction:", [this](ui::Object* sender) { settingsButtonsAction(sender); });
    defineAction("gridSubmenuButtonsAction:", [this](ui::Object* sender) {
        if (audioHaptic) audioHaptic->startContinuousPlayer();
        toggleSettingsSubmenu(SettingsMenuTag::grid);
        S::defaultSettings.selectedGridId = tagOf(sender);
        updateGridOverlay();
        saveSettings();
    });
    defineAction("fileFormatSelectionButtonsAction:", [this](ui::Object* sender) {
        toggleSettingsSubmenu(SettingsMenuTag::fileFormat);
        storeFileFormatForMode(tagOf(sender));
        updateFileFormatIcon();
        saveSettings();
    });
    defineAction("changeTimerTypeButtonAction:", [this](ui::Object* sender) {
        toggleSettingsSubmenu(SettingsMenuTag::selfTimerType);
        S::defaultSettings.selectedSelfTimerId = tagOf(sender);
        updateTimerTypeIcons();
        saveSettings();
    });
    defineAction("micSwitchButtonAction:", [this](ui::Object* sender) {
        if (audioHaptic) audioHaptic->startContinuousPlayer();
        toggleSettingsSubmenu(SettingsMenuTag::microphone);
        S::defaultSettings.selectedMicTypeId = tagOf(sender);
        updateMicTypeButton();
        saveSettings();
        // The recorder is made after this turn, once the icon shows.
        ui::Weak<MainView> weak(this);
        dispatch::Queue::main().async([weak] {
            if (auto* screen = weak.get()) screen->setupStereoRecorderForMicType();
        });
    });
    defineAction("ratioSwitchAction:", [this](ui::Object* sender) { selectAspectRatio(tagOf(sender)); });
    defineAction("dofButtonAction:", [this](ui::Object*) { toggleDepthOfFieldAdapter(); });
}


void MainView::storeFileFormatForMode(int id) {
    auto& settings = S::defaultSettings;
    switch (settings.quorinModeTag.get()) {
        case depthPhotoMode: case depthVideoMode: settings.selectedDepthFileFormatId = id; break;
        case videoMode: settings.selectedVideoPhotoCaptureFileFormatId = id; break;
        case livePhotoMode: settings.selectedLiveFileFormatId = id; break;
        default: settings.selectedFileFormatId = id; break;
    }
}

void MainView::selectAspectRatio(int id) {
    showAspectRatio(id);
    S::defaultSettings.currentAspectratioId = id;
    saveSettings();
}

void MainView::showAspectRatio(std::int64_t id) {
    const auto look = aspectRatioFor(id);
    if (ratioMainButton) ratioMainButton->setTitle(look.title, ui::ControlStates::normal);
    if (ratioGrid) ratioGrid->setImage(look.gridImage.empty() ? std::nullopt : ui::Image::named(look.gridImage));
}

void MainView::toggleDepthOfFieldAdapter() {
    auto& adapter = S::runTimeValues.isDepthOfFieldOn;
    bool on = !adapter.get();
    adapter = on;
    setImage(dofButton.get(), on ? "doficonOn" : "doficonOff");
    // The adapter turns the image upside down; the frames are turned back.
    auto orientation = on ? capture::VideoOrientation::portraitUpsideDown : capture::VideoOrientation::portrait;
    if (auto output = cameraFeedManager().videoDataOutput()) {
        if (auto connection = output->connection(capture::MediaType::video)) connection->setVideoOrientation(orientation);
    }
    if (previewView) {
        if (auto connection = previewView->previewLayer().connection()) connection->setVideoOrientation(orientation);
    }
}

}  // namespace quorin
