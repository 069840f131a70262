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
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/settings_screen_hand_off.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "camera_screen/theme_images.h"
#include "multicam/audio_recording_stereo.h"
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

// The entry of `table` at `id`, or null for an id outside it.
template <class T, std::size_t N>
const T* row(const std::array<T, N>& table, std::int64_t id) {
    return id >= 0 && id < static_cast<std::int64_t>(N) ? &table[static_cast<std::size_t>(id)] : nullptr;
}

struct GridRow {
    const char* button;
    const char* photo;  // null: no overlay
    const char* video;
};
constexpr std::array<GridRow, 5> gridRows{{{"grid1", "quorinGrid1", "quorinGrid1Video"},
                                           {"gridTick", "quorinGridTick", "quorinGridTickVideo"},
                                           {"grid2", "quorinGridTarget", "quorinGridTargetVideo"},
                                           {"gridGolden", "quorinGridGolden", "quorinGridGoldenVideo"},
                                           {"gridOff", nullptr, nullptr}}};
constexpr std::array<const char*, 6> fileFormatIcons{"jpegIcon", "heifIcon", "tiffIcon", "rawIcon", "jpgPlusRAWIcon",
                                                      "proRawIcon"};
struct TimerRow {
    const char* settingsButton;
    const char* timerButton;
};
constexpr std::array<TimerRow, 2> timerRows{{{"timerIcon", "timerOff"}, {"timerContinious", "continiousModeIcon"}}};
struct MicRow {
    const char* image;
    const char* caption;
};
constexpr std::array<MicRow, 3> micRows{{{"monoMicOn", "Mic Mono"}, {"backMicOn", "Mic Back"}, {"frontMicOn", "Mic Front"}}};
constexpr std::array<const char*, 3> hdrModeIcons{"autoIcon", "manualIcon", "semi_ManualIcon"};
struct PresetRow {
    const char* icon;
    capture::SessionPreset preset;
};
constexpr std::array<PresetRow, 6> presetRows{{{"hd4kIcon", capture::SessionPreset::hd3840x2160},
                                               {"hd1080Icon", capture::SessionPreset::hd1920x1080},
                                               {"highIcon", capture::SessionPreset::high},
                                               {"hd720Icon", capture::SessionPreset::hd1280x720},
                                               {"if720Icon", capture::SessionPreset::iFrame1280x720},
                                               {"if570Icon", capture::SessionPreset::iFrame960x540}}};
void setImage(ui::Button* button, const char* name) {
    if (button) button->setImage(name ? ui::Image::named(name) : std::nullopt, ui::ControlStates::normal);
}

}  // namespace

// ---- submenus

ui::View* MainView::settingsSubmenu(int tag) const {
    switch (tag) {
        case 0: return gridSubmenuView.get();
        case 2: return fileFormatView.get();
        case 4: return settingsSelfTimerView.get();
        case 5: return settingsMicSlectionView.get();
        case 6: return settingsBrightnessControl.get();
        case 12: return settingsVideoQualitySelector.get();
        case 13: return torchLevelControl.get();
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

void MainView::toggleSettingsSubmenu(int tag) {
    static const std::map<int, std::pair<const char*, const char*>> explanations{
        {0, {"helpGrid", "helpGridDesc"}},
        {2, {"helpPhotoFileFormat", "helpPhotoFileFormatD"}},
        {4, {"helpPhotographyContinuousShootingMode", "helpPhotographyContinuousShootingModeD"}},
        {5, {"helpMicrophoneMode", "helpMicrophoneModeD"}},
        {6, {"brightnessTitle", "brightnessDesc"}},
        {12, {"helpVideoPresetSelector", "helpVideoPresetSelectorD"}},
        {13, {"ratioTitle", "ratioDesc"}}};
    auto* chosen = settingsSubmenu(tag);
    auto explanation = explanations.find(tag);
    if (!chosen || explanation == explanations.end()) return;
    // The grid and file-format entries open without a tick.
    if (tag != 0 && tag != 2 && audioHaptic) audioHaptic->startContinuousPlayer();
    if (chosen->alpha() != 0) {
        ui::animate(menuAnimation, [this] { closeSettingsSubmenus(); });
        return;
    }
    showSettingsInfo(localizedText(explanation->second.second), localizedText(explanation->second.first));
    if (tag == 6) placeBrightnessRulerOnScreenBrightness();
    if (tag == 6 || tag == 12 || tag == 13) {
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

void MainView::hideNDSelectionMenu() { setOutletAlpha(NDSelectionMenu.get(), 0); }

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
    if (settings.quorinModeTag.get() == 7) return;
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
    int tag = tagOf(sender);
    auto tick = [this] {
        if (audioHaptic) audioHaptic->startContinuousPlayer();
    };
    auto& settings = S::defaultSettings;
    switch (tag) {
        case 0: case 2: case 4: case 5: case 6: case 12: case 13: toggleSettingsSubmenu(tag); break;
        case 1: tick(); togglePreviewFraming(); break;
        case 3: tick(); toggleCameraManual(); break;
        case 7:
            closeMenus();
            isFirstOpen = true;
            pushSettingsScreen(false);
            break;
        case 8:
            closeMenus();
            if (settings.builtInTripleCamera && settings.builtInUltraWideCamera && settings.builtInDualWideCamera) {
                isFirstOpen = true;
                closeMenus();
                pushSettingsScreen(true);
            } else if (auto* navigation = navigationController()) {
                navigation->pushViewController(ui::ViewControllerRegistry::shared().make("TutorialView"), true);
            }
            break;
        case 9: toggleHelpDisplay(); break;
        case 10: toggleInfoDisplay(); break;
        case 11: {
            tick();
            static const std::array<std::int64_t, 3> next{2, 0, 1};  // 0 -> 2 -> 1 -> 0
            if (auto* stepped = row(next, settings.isHDRManual.get())) {
                settings.isHDRManual = *stepped;
                setImage(hdriSettingButton.get(), hdrModeIcons[static_cast<std::size_t>(*stepped)]);
            }
            saveSettings();
            if (settings.quorinModeTag.get() == 4) setHdrRulerButtonVisible(true);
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
        if (settings.quorinModeTag.get() == 4) setHdrRulerButtonVisible(true);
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
        toggleSettingsSubmenu(0);
        S::defaultSettings.selectedGridId = tagOf(sender);
        updateGridOverlay();
        saveSettings();
    });
    defineAction("fileFormatSelectionButtonsAction:", [this](ui::Object* sender) {
        toggleSettingsSubmenu(2);
        storeFileFormatForMode(tagOf(sender));
        updateFileFormatIcon();
        saveSettings();
    });
    defineAction("changeTimerTypeButtonAction:", [this](ui::Object* sender) {
        toggleSettingsSubmenu(4);
        S::defaultSettings.selectedSelfTimerId = tagOf(sender);
        updateTimerTypeIcons();
        saveSettings();
    });
    defineAction("micSwitchButtonAction:", [this](ui::Object* sender) {
        if (audioHaptic) audioHaptic->startContinuousPlayer();
        toggleSettingsSubmenu(5);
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
        case 3: case 10: settings.selectedDepthFileFormatId = id; break;
        case 5: settings.selectedVideoPhotoCaptureFileFormatId = id; break;
        case 11: settings.selectedLiveFileFormatId = id; break;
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

// ---- refreshers

void MainView::updateGridOverlay() {
    const GridRow* chosen = row(gridRows, S::defaultSettings.selectedGridId.get());
    if (!chosen) return;
    setImage(gridButton.get(), chosen->button);
    const char* overlay = S::defaultSettings.quorinModeTag.get() > 4 ? chosen->video : chosen->photo;
    if (quorinGrid) quorinGrid->setImage(overlay ? ui::Image::named(overlay) : std::nullopt);
}

void MainView::updateFileFormatIcon() {
    auto& settings = S::defaultSettings;
    std::int64_t id = 0, count = 6;
    bool photoModes = false;
    switch (settings.quorinModeTag.get()) {
        case 3: case 10: id = settings.selectedDepthFileFormatId.get(); count = 2; break;
        case 5: id = settings.selectedVideoPhotoCaptureFileFormatId.get(); count = 3; break;
        case 11: id = settings.selectedLiveFileFormatId.get(); count = 3; break;
        default: id = settings.selectedFileFormatId.get(); photoModes = true; break;
    }
    if (id < 0 || id >= count) return;
    setImage(fileformatButton.get(), fileFormatIcons[static_cast<std::size_t>(id)]);
    // RAW favours speed; ProRAW keeps the stored prioritisation.
    if (photoModes && (id == 3 || id == 4)) cameraFeedManager().setPhotoQualityPrioritization(0);
}

void MainView::updateTimerTypeIcons() {
    if (const TimerRow* chosen = row(timerRows, S::defaultSettings.selectedSelfTimerId.get())) {
        setImage(timerSettingsButton.get(), chosen->settingsButton);
        if (timerButton)
            timerButton->setBackgroundImage(ui::Image::named(chosen->timerButton), ui::ControlStates::normal);
    }
    ui::Weak<MainView> weak(this);
    dispatch::Queue::main().asyncAfter(1.0, [weak] {
        auto* screen = weak.get();
        if (!screen || !screen->settingsShutterTimer) return;
        if (auto* list = screen->settingsShutterTimer->selectionList.get())
            list->selectValue(true, S::defaultSettings.selectedSelfTimerValue.get());
    });
    isSelfTimerOn = false;
}

void MainView::updateMicTypeButton() {
    const MicRow* chosen = row(micRows, S::defaultSettings.selectedMicTypeId.get());
    if (!chosen) return;
    setImage(micTypeButton.get(), chosen->image);
    if (settingsMicTypeLabel) settingsMicTypeLabel->setText(chosen->caption);
}

void MainView::setupStereoRecorderForMicType() {
    updateMicTypeButton();
    const auto id = S::defaultSettings.selectedMicTypeId.get();
    // Mono keeps whatever recorder there is.
    if (id != 1 && id != 2) return;
    int orientation = 0;
    if (auto* window = view().window()) orientation = static_cast<int>(window->interfaceOrientation());
    auto* meter = levelMeterView.get();
    streoRecording = id == 1 ? AudioRecordingStereo::makeBackStereo(orientation, meter, *this)
                             : AudioRecordingStereo::makeFrontStereo(orientation, meter, *this);
}

void MainView::updateHDRModeIcon() {
    if (auto* icon = row(hdrModeIcons, S::defaultSettings.isHDRManual.get())) setImage(hdriSettingButton.get(), *icon);
    if (S::defaultSettings.quorinModeTag.get() == 4) setHdrRulerButtonVisible(true);
}

void MainView::updateVideoQualityIcon() {
    std::int64_t id = S::defaultSettings.selectedVideoPresetId.get();
    const PresetRow* chosen = row(presetRows, id);
    if (!chosen) return;
    setImage(videoQualityButton.get(), chosen->icon);
    if (auto* list = settingsVideoQualitySelectorList.get()) {
        list->filterListSelected = static_cast<int>(id);
        list->scrollToItem({0, static_cast<int>(id)}, ui::ScrollPosition::centeredHorizontally, true);
        list->layoutIfNeeded();
        list->reloadData();
    }
}

void MainView::didSelectVideoPreset(int presetId) {
    if (audioHaptic) audioHaptic->startContinuousPlayer();
    if (filmList) filmList->selectAnalogTab([](bool) {});
    if (const PresetRow* chosen = row(presetRows, presetId)) {
        setImage(videoQualityButton.get(), chosen->icon);
        S::defaultSettings.selectedVideoPresetId = presetId;
    }
    saveSettings();
    // A new preset starts in standard range; HDR video is chosen again.
    S::defaultSettings.isHDRVideoEnable = false;
    cameraFeedManager().setHDRVideo(false);
    if (nsRulerButton1)
        nsRulerButton1->setBackgroundImage(ui::Image::named("selectionButtonBlack"), ui::ControlStates::normal);
    applySelectedVideoPreset();
}

void MainView::applySelectedVideoPreset() {
    if (S::defaultSettings.quorinModeTag.get() != 5) return;
    const PresetRow* chosen = row(presetRows, S::defaultSettings.selectedVideoPresetId.get());
    capture::SessionPreset preset = chosen ? chosen->preset : capture::SessionPreset::high;
    auto& values = S::runTimeValues;
    values.isFrontCameraSelected = false;
    values.currentCameraCode = 0;
    values.sessionPreset = capture::name(preset);
    ui::Weak<MainView> weak(this);
    cameraFeedManager().selectCamera(
        capture::DeviceType::builtInWideAngleCamera, capture::DevicePosition::back, [weak, preset](bool) {
            auto* screen = weak.get();
            if (!screen) return;
            if (screen->exposurePanel) screen->exposurePanel->selectWideZoomPreset();
            if (screen->previewMetalView) screen->previewMetalView->setMirroring(false);
            S::runTimeValues.isDepthOfFieldOn = false;
            setImage(screen->dofButton.get(), "doficonOff");
            screen->cameraFeedManager().applyPhotoConfiguration(
                preset, [weak, preset](capture::Dimensions size, std::optional<double> maxFrameRate) {
                    // On the session queue: the screen is reached through the main queue.
                    S::runTimeValues.sessionPreset = capture::name(preset);
                    auto* screen = weak.get();
                    if (!screen) return;
                    auto& manager = screen->cameraFeedManager();
                    manager.setVideoBufferSize(false);
                    if (!size.isZero())
                        S::runTimeValues.resolutionText = std::to_string(size.width) + "x" + std::to_string(size.height);
                    if (maxFrameRate) {
                        double top = *maxFrameRate;
                        dispatch::Queue::main().async([weak, top] {
                            auto* shown = weak.get();
                            if (!shown) return;
                            if (shown->modeTools && shown->modeTools->cameraFramerateList)
                                shown->modeTools->cameraFramerateList->setRange(1, static_cast<float>(top), 1, 30);
                            shown->cameraFeedManager().setFrameRate(30);
                        });
                    }
                    screen->setBlurVisible(false);
                    manager.setMovieOutput(false);
                });
        });
}

}  // namespace quorin
