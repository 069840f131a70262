/*
 * Runs the camera screen's settings menu: sliding it in and out, showing one submenu at a time in
 * a shared row, and applying the choices made there. Control enters through the selector table of
 * `actions`, whose handlers typically write a field of the shared settings record, repaint the
 * matching icon from that record and then save. The refreshers read the record back instead of
 * taking the choice as an argument, so the field must be written before they run. What is open is
 * not kept in a flag: a submenu counts as open while its view's alpha is not zero. The views and
 * layout constraints belong to the screen and are checked for null at most uses.
 */
#include "camera_screen/settings_menu_controller.h"

#include "app/core/capture_gate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/core/audio_haptic.h"
#include "app/core/camera_codes.h"
#include "app/core/capture_gate.h"
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/settings_screen_hand_off.h"
#include "camera_screen/button_images.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/nd_exposure_controller.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/settings_menu_icons.h"
#include "camera_screen/settings_menu_tags.h"
#include "camera_screen/shutter_controller.h"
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
using T = SettingsMenuTag;
using namespace settings_menu_icons;

// Shared by all the fades and slides here, so blocks started in the same turn, such as the pair in
// `closeMenus`, run for the same time.
constexpr double menuAnimation = 0.5;
// The open height of the row the submenus share; closing sets the same constraint to 0.
constexpr double submenuHeight = 90;

}  // namespace

// Touches no outlet: each is read from the screen when it is needed, so an outlet that is set or
// replaced later is picked up.
SettingsMenuController::SettingsMenuController(MainView& screen) : screen_(screen) {}

// Without a haptic player on the screen the touch is simply not felt; callers need no check of
// their own.
void SettingsMenuController::tick() {
    if (screen_.audioHaptic) screen_.audioHaptic->startContinuousPlayer();
}

// ---- submenus

ui::View* SettingsMenuController::submenu(SettingsMenuTag tag) const {
    // The view behind each entry; the outlet names do not always match the entry, as with the
    // aspect ratio, whose row is `torchLevelControl`. An entry without a submenu gives null, which
    // makes `toggleSubmenu` do nothing.
    switch (tag) {
        case T::grid: return screen_.gridSubmenuView.get();
        case T::fileFormat: return screen_.fileFormatView.get();
        case T::selfTimerType: return screen_.settingsSelfTimerView.get();
        case T::microphone: return screen_.settingsMicSlectionView.get();
        case T::brightness: return screen_.settingsBrightnessControl.get();
        case T::videoQuality: return screen_.settingsVideoQualitySelector.get();
        case T::aspectRatio: return screen_.torchLevelControl.get();
        default: return nullptr;
    }
}

// Must hold each view that `submenu` can return: opening and closing fade the others by walking
// this list, so one left out would stay visible over its successor. Entries may be null when an
// outlet is not connected.
std::vector<ui::View*> SettingsMenuController::submenus() const {
    return {screen_.gridSubmenuView.get(),           screen_.fileFormatView.get(),
            screen_.settingsSelfTimerView.get(),     screen_.settingsBrightnessControl.get(),
            screen_.settingsVideoQualitySelector.get(), screen_.settingsMicSlectionView.get(),
            screen_.torchLevelControl.get()};
}

// Sets the end state only and animates nothing itself; callers wrap it in `ui::animate`. The
// layout is forced here so that the height change takes effect inside the caller's block and not
// at some later pass.
void SettingsMenuController::closeSettingsSubmenus() {
    if (screen_.settingsSubmenuHeight) screen_.settingsSubmenuHeight->setConstant(0);
    screen_.setOutletAlpha(screen_.settingsInfoView.get(), 0);
    for (auto* view : submenus()) screen_.setOutletAlpha(view, 0);
    screen_.view().layoutIfNeeded();
}

// Opens, switches or closes by the chosen view's alpha alone. With the grid open, touching the
// grid entry again finds alpha 1 and closes the row; touching the microphone entry finds alpha 0
// and swaps the views while the row stays at 90.
void SettingsMenuController::toggleSubmenu(SettingsMenuTag tag) {
    // Localization keys as title, then description. The texts are looked up at each opening, not
    // stored here, so the table can be static. An entry needs a row here as well as a case in
    // `submenu`.
    static const std::map<T, std::pair<const char*, const char*>> explanations{
        {T::grid, {"helpGrid", "helpGridDesc"}},
        {T::fileFormat, {"helpPhotoFileFormat", "helpPhotoFileFormatD"}},
        {T::selfTimerType, {"helpPhotographyContinuousShootingMode", "helpPhotographyContinuousShootingModeD"}},
        {T::microphone, {"helpMicrophoneMode", "helpMicrophoneModeD"}},
        {T::brightness, {"brightnessTitle", "brightnessDesc"}},
        {T::videoQuality, {"helpVideoPresetSelector", "helpVideoPresetSelectorD"}},
        {T::aspectRatio, {"ratioTitle", "ratioDesc"}}};
    auto* chosen = submenu(tag);
    auto explanation = explanations.find(tag);
    // Leaves before the tick, so an entry with no connected view or no explanation gives no
    // feedback at all.
    if (!chosen || explanation == explanations.end()) return;
    // The grid and file-format entries open without a tick.
    if (tag != T::grid && tag != T::fileFormat) tick();
    // Any alpha but zero counts as open. Closing returns here, before the info text and the
    // brightness ruler would be set up again.
    if (chosen->alpha() != 0) {
        ui::animate(menuAnimation, [this] { closeSettingsSubmenus(); });
        return;
    }
    // Takes the description first and the title second, the reverse of the order in the table.
    screen_.showSettingsInfo(localizedText(explanation->second.second), localizedText(explanation->second.first));
    // Done before the fade, so the ruler already stands on the current brightness when it appears.
    if (tag == T::brightness) placeBrightnessRulerOnScreenBrightness();
    // For these three the other submenus vanish at once; for the remaining entries they fade out
    // in the block below while the chosen one fades in.
    if (tag == T::brightness || tag == T::videoQuality || tag == T::aspectRatio) {
        for (auto* view : submenus())
            if (view != chosen) screen_.setOutletAlpha(view, 0);
    }
    // Held weakly, so the animation block never compares against a pointer to a view that has
    // gone.
    ui::Weak<ui::View> weakChosen(chosen);
    ui::animate(menuAnimation, [this, weakChosen] {
        if (screen_.settingsSubmenuHeight) screen_.settingsSubmenuHeight->setConstant(submenuHeight);
        // One pass gives the chosen view alpha 1 and the rest 0, which keeps at most one submenu
        // open and is what the next touch reads.
        for (auto* view : submenus()) screen_.setOutletAlpha(view, view == weakChosen.get() ? 1 : 0);
        screen_.view().layoutIfNeeded();
    });
}

void SettingsMenuController::placeBrightnessRulerOnScreenBrightness() {
    auto* ruler = screen_.settingsBrightnessControlList.get();
    if (!ruler) return;
    char text[32];
    // Rounds to two decimals and parses the text back, so the value can be compared exactly with
    // the ruler's: a brightness of 0.4567 becomes "0.46" and then the float nearest to 0.46.
    // Comparing the raw brightness would hardly ever find a match.
    std::snprintf(text, sizeof text, "%.2f", ui::Screen::main().brightness());
    float brightness = std::strtof(text, nullptr);
    const auto& values = ruler->valuesArray;
    auto found = std::find(values.begin(), values.end(), brightness);
    // A brightness the ruler does not list leaves its selection and position as they were.
    if (found == values.end()) return;
    // The selection is set before the scroll, which takes its target item from it, and before the
    // reload, so the cells are rebuilt with the new choice.
    ruler->filterListSelected = static_cast<int>(found - values.begin());
    // Placing tells nobody: the ruler streams every value it scrolls over,
    // and each would tick and set the brightness. So it jumps, unheard.
    auto listener = ruler->selectDelegate;
    ruler->selectDelegate = nullptr;
    ruler->scrollToItem({0, ruler->filterListSelected}, ui::ScrollPosition::centeredHorizontally, false);
    ruler->layoutIfNeeded();
    ruler->reloadData();
    // Restored only after the layout and the reload, since both may still move or redraw the
    // ruler. No return may be added between the removal and this line, or the ruler would stay
    // mute.
    ruler->selectDelegate = listener;
}

// ---- the menu and its entries

void SettingsMenuController::closeToolPanels() {
    // Folds the panels by their constraints: three go to 0, while the exposure panel's height goes
    // back to 85, so it has its normal size when it is next raised. Like `closeSettingsSubmenus`,
    // it relies on the caller for the animation.
    if (screen_.modeToolsHeight) screen_.modeToolsHeight->setConstant(0);
    if (screen_.exposurePanelBottom) screen_.exposurePanelBottom->setConstant(0);
    if (screen_.filmListHeight) screen_.filmListHeight->setConstant(0);
    if (screen_.exposurePanelHeight) screen_.exposurePanelHeight->setConstant(85);
    screen_.view().layoutIfNeeded();
}

// Harmless when the menus are already closed, since it sets fixed end values. Each menu is parked
// at a position worked out from its own view, so the two need not be equally tall.
void SettingsMenuController::closeMenus() {
    auto& screen = screen_;
    ui::animate(menuAnimation, [this] { closeSettingsSubmenus(); });
    ui::animate(menuAnimation, [&screen] {
        if (screen.modesMenuContainer) screen.modesMenuContainer->setAlpha(0);
        if (screen.settingsMenuBottom) screen.settingsMenuBottom->setConstant(screen.parkedMenuBottom(*screen.settingsMenuView));
        if (screen.modesMenuBottom) screen.modesMenuBottom->setConstant(screen.parkedMenuBottom(*screen.modesMenuView));
        screen.view().layoutIfNeeded();
    });
}

// Shows the menus first and then clears away what could lie under or beside them: the ND menu, the
// focus panel, the tool panels and the exposure panel's sub-panels. The video format is dealt with
// last, and only in video mode.
void SettingsMenuController::open() {
    auto& screen = screen_;
    tick();
    ui::animate(menuAnimation, [&screen] {
        screen.setOutletAlpha(screen.modesMenuContainer.get(), 1);
        if (screen.settingsMenuBottom) screen.settingsMenuBottom->setConstant(0);
        if (screen.modesMenuBottom) screen.modesMenuBottom->setConstant(screen.modeAndSettingsMenuBottom);
        screen.view().layoutIfNeeded();
    });
    ui::animate(menuAnimation, [&screen] { screen.ndExposure().hideNDSelectionMenu(); });
    screen.leaveFocusPanel();
    ui::animate(menuAnimation, [this] { closeToolPanels(); });
    if (screen.exposurePanel) screen.exposurePanel->closeSubPanels();
    // The menu leaves 10-bit video (ProRes or HDR) and re-applies the
    // preset. Only the video mode has those toggles: elsewhere the first
    // ruler button is another mode's control, whose image must stay, and
    // the mode switch has already left 10-bit video.
    const auto& settings = S::defaultSettings;
    if (settings.quorinModeTag.get() != videoMode) return;
    // One of the two is switched off, chosen by the stored ProRes flag; the HDR call also runs
    // when neither format was on.
    if (settings.isProResSelected.get())
        screen.setProResVideoMode(false);
    else
        screen.setHDRVideoMode(false);
    // Comes after the 10-bit format is left, so the session is configured for the stored preset
    // from the ordinary format.
    screen.recording().applySelectedVideoPreset();
}

// The screen is made by its registered name and the data handed over through an interface, so this
// code needs no knowledge of its class. A screen without that interface is still pushed, just
// without the hand-off. For multi-camera the haptic player is passed as null.
void SettingsMenuController::pushSettingsScreen(bool openMultiCam) {
    auto* navigation = screen_.navigationController();
    if (!navigation) return;
    auto settingsScreen = ui::ViewControllerRegistry::shared().make("SettingsView");
    if (auto* handOff = dynamic_cast<SettingsScreenHandOff*>(settingsScreen.get()))
        handOff->receiveCameraHandOff(openMultiCam ? nullptr : screen_.audioHaptic, openMultiCam);
    navigation->pushViewController(settingsScreen, true);
}

// Submenu entries leave the tick to `toggleSubmenu`; some direct entries give it themselves. A tag
// outside the cases, which a plain cast from a view's tag can produce, does nothing.
void SettingsMenuController::chooseEntry(SettingsMenuTag tag) {
    auto& settings = S::defaultSettings;
    switch (tag) {
        case T::grid:
        case T::fileFormat:
        case T::selfTimerType:
        case T::microphone:
        case T::brightness:
        case T::videoQuality:
        case T::aspectRatio: toggleSubmenu(tag); break;
        case T::previewFraming: tick(); togglePreviewFraming(); break;
        case T::cameraManual:
            tick();
            // The switch resets the lens and, to automatic, the HDR type.
            if (!screen_.refusesChange(CaptureChange::lens) && !screen_.refusesChange(CaptureChange::hdrType))
                toggleCameraManual();
            break;
        case T::settings:
            closeMenus();
            screen_.isFirstOpen = true;
            pushSettingsScreen(false);
            break;
        case T::multiCamera:
            closeMenus();
            // All three flags are required; if one is missing, the tutorial screen is pushed
            // instead.
            if (settings.builtInTripleCamera && settings.builtInUltraWideCamera && settings.builtInDualWideCamera) {
                screen_.isFirstOpen = true;
                closeMenus();
                pushSettingsScreen(true);
            } else if (auto* navigation = screen_.navigationController()) {
                navigation->pushViewController(ui::ViewControllerRegistry::shared().make("TutorialView"), true);
            }
            break;
        case T::help: screen_.toggleHelpDisplay(); break;
        case T::infoMessages: screen_.toggleInfoDisplay(); break;
        case T::hdrMode: {
            tick();
            // The touch is still felt when the change is refused, but the setting, the file and
            // the icon stay untouched.
            if (screen_.refusesChange(CaptureChange::hdrType)) break;
            // 0 -> 2 -> 1 -> 0; a value outside them stays.
            if (const auto mode = settings.isHDRManual.get(); mode >= 0 && mode <= 2) settings.isHDRManual = (mode + 2) % 3;
            saveSettings();
            updateHDRModeIcon();
            break;
        }
        default: break;
    }
}

// Full screen puts all four edges of the preview container at 0. Going back restores the top and
// bottom distances the screen keeps, and the fixed margin of 5 at the sides.
void SettingsMenuController::togglePreviewFraming() {
    auto& settings = S::defaultSettings;
    bool full = !settings.isHoodFullScreen;
    settings.isHoodFullScreen = full;
    auto& screen = screen_;
    setImageNamed(screen.camCaseButton.get(), full ? "fullScreenIcon" : "camCaseIcon");
    ui::animate(menuAnimation, [&screen, full] {
        if (screen.previewViewContainerTop) screen.previewViewContainerTop->setConstant(full ? 0 : screen.previewContainerTop);
        if (screen.previewViewContainerBottom)
            screen.previewViewContainerBottom->setConstant(full ? 0 : screen.previewContainerBottom);
        if (screen.PreviewContainerLeading) screen.PreviewContainerLeading->setConstant(full ? 0 : 5);
        if (screen.PreviewContainerTrailing) screen.PreviewContainerTrailing->setConstant(full ? 0 : 5);
        screen.view().layoutIfNeeded();
    });
    saveSettings();
}

// Callers must first ask whether a lens and an HDR type change are allowed, as `chooseEntry` does;
// nothing is checked here. The save comes last, so the manual flag and the HDR mode reset with it
// are stored together.
void SettingsMenuController::toggleCameraManual() {
    auto& settings = S::defaultSettings;
    auto& screen = screen_;
    screen.resetManualZoom();
    const bool manual = !settings.isCameraManual;
    if (!manual) {
        // Automatic: the HDR mode follows and cannot be changed.
        settings.isHDRManual = 0;
        setImageNamed(screen.hdriSettingButton.get(), "autoIcon");
        if (settings.quorinModeTag.get() == hdrMode) screen.hdrBracket().setHdrRulerButtonVisible(true);
    }
    screen.setOutletAlpha(screen.hdriCont.get(), manual ? 1 : 0.3);
    // The HDR entry is disabled as well as dimmed to 0.3, because the alpha alone would still let
    // touches through.
    if (screen.hdriSettingButton) screen.hdriSettingButton->setUserInteractionEnabled(manual);
    settings.isCameraManual = manual;
    setImageNamed(screen.manualButton.get(), manual ? "manualIcon" : "autoIcon");
    if (screen.settingsManualLabel) screen.settingsManualLabel->setText(localizedText(manual ? "manualLabel" : "autoLabel"));
    // Manual takes the wide lens at 1x (the device's zoom too, not only the
    // ruler); automatic runs on the multi-lens camera, whatever lens manual chose.
    screen.selectBackCamera(!manual);
    // The zoom presets are rebuilt after the camera has been chosen, as they belong to the lens in
    // use.
    ui::animate(menuAnimation, [&screen] {
        if (screen.exposurePanel) screen.exposurePanel->configureZoomPresets();
        screen.view().layoutIfNeeded();
    });
    saveSettings();
}

// ---- choices inside the submenus

std::vector<std::pair<std::string, SettingsMenuController::Action>> SettingsMenuController::actions() {
    // The handlers capture this controller by plain pointer, so the table must not be used after
    // it is gone. The tag of the touched control carries the choice: an entry for the menu, an id
    // for the submenus.
    return {
        {"menuButtonAction:", [this](ui::Object*) { open(); }},
        {"settingsButtonsAction:", [this](ui::Object* sender) { chooseEntry(static_cast<T>(tagOf(sender))); }},
        {"gridSubmenuButtonsAction:",
         [this](ui::Object* sender) {
             tick();
             toggleSubmenu(T::grid);
             S::defaultSettings.selectedGridId = tagOf(sender);
             updateGridOverlay();
             saveSettings();
         }},
        {"fileFormatSelectionButtonsAction:",
         [this](ui::Object* sender) {
             toggleSubmenu(T::fileFormat);
             // Stored before the icon is refreshed: both pick the field by the current mode, so
             // the refresh reads back the id written here.
             storeFileFormatForMode(tagOf(sender));
             updateFileFormatIcon();
             saveSettings();
             // A Bayer RAW is taken at 1x only: the zoom goes there now, as
             // when a mode is entered with RAW chosen.
             screen_.shutter().zoomOutForRaw();
         }},
        {"changeTimerTypeButtonAction:",
         [this](ui::Object* sender) {
             toggleSubmenu(T::selfTimerType);
             S::defaultSettings.selectedSelfTimerId = tagOf(sender);
             updateTimerTypeIcons();
             saveSettings();
         }},
        {"micSwitchButtonAction:",
         [this](ui::Object* sender) {
             tick();
             toggleSubmenu(T::microphone);
             S::defaultSettings.selectedMicTypeId = tagOf(sender);
             updateMicTypeButton();
             saveSettings();
             // The recorder is made after this turn, once the icon shows.
             ui::Weak<MainView> weak(&screen_);
             // Reaches the controller through the weakly held screen and not through `this`, so a
             // screen closed before the block runs is skipped.
             dispatch::Queue::main().async([weak] {
                 if (auto* screen = weak.get()) screen->settingsMenu().setupStereoRecorderForMicType();
             });
         }},
        {"ratioSwitchAction:", [this](ui::Object* sender) { selectAspectRatio(tagOf(sender)); }},
        {"dofButtonAction:", [this](ui::Object*) { toggleDepthOfFieldAdapter(); }},
    };
}

// The groups of modes must match those in `updateFileFormatIcon`; if they differ, a choice is
// stored in one field while the icon shows another.
void SettingsMenuController::storeFileFormatForMode(int id) {
    auto& settings = S::defaultSettings;
    switch (settings.quorinModeTag.get()) {
        case depthPhotoMode: case depthVideoMode: settings.selectedDepthFileFormatId = id; break;
        // The sound mode's still is taken as video mode's is.
        case videoMode: case audioMode: settings.selectedVideoPhotoCaptureFileFormatId = id; break;
        case livePhotoMode: settings.selectedLiveFileFormatId = id; break;
        default: settings.selectedFileFormatId = id; break;
    }
}

// Showing is separate from storing, so a ratio can be displayed through `showAspectRatio` without
// a write to the settings.
void SettingsMenuController::selectAspectRatio(int id) {
    showAspectRatio(id);
    S::defaultSettings.currentAspectratioId = id;
    saveSettings();
}

void SettingsMenuController::showAspectRatio(std::int64_t id) {
    const auto look = aspectRatioFor(id);
    if (screen_.ratioMainButton) screen_.ratioMainButton->setTitle(look.title, ui::ControlStates::normal);
    if (screen_.ratioGrid)
        screen_.ratioGrid->setImage(look.gridImage.empty() ? std::nullopt : ui::Image::named(look.gridImage));
}

// The state lives in the run-time values and no save follows, unlike the menu's other switches.
// The video frames and the preview have separate connections, so both must be turned, or the
// picture on screen and the frames would disagree. Either may be absent and is then skipped.
void SettingsMenuController::toggleDepthOfFieldAdapter() {
    auto& adapter = S::runTimeValues.isDepthOfFieldOn;
    bool on = !adapter.get();
    adapter = on;
    setImageNamed(screen_.dofButton.get(), on ? "doficonOn" : "doficonOff");
    // The adapter turns the image upside down; the frames are turned back.
    auto orientation = on ? capture::VideoOrientation::portraitUpsideDown : capture::VideoOrientation::portrait;
    if (auto output = screen_.cameraFeedManager().videoDataOutput()) {
        if (auto connection = output->connection(capture::MediaType::video)) connection->setVideoOrientation(orientation);
    }
    if (screen_.previewView) {
        if (auto connection = screen_.previewView->previewLayer().connection())
            connection->setVideoOrientation(orientation);
    }
}

// ---- refreshers

void SettingsMenuController::updateGridOverlay() {
    const GridRow* chosen = row(gridRows, S::defaultSettings.selectedGridId.get());
    if (!chosen) return;
    setImageNamed(screen_.gridButton.get(), chosen->button);
    // Relies on the order of the mode codes: those above `hdrMode` take the video overlay, the
    // rest the photo one. A row without an overlay clears the image.
    const char* overlay = S::defaultSettings.quorinModeTag.get() > hdrMode ? chosen->video : chosen->photo;
    if (screen_.quorinGrid) screen_.quorinGrid->setImage(overlay ? ui::Image::named(overlay) : std::nullopt);
}

void SettingsMenuController::updateFileFormatIcon() {
    auto& settings = S::defaultSettings;
    // The count is how many formats the mode offers, starting from the first icon. A stored id of
    // 3 passes in the photo modes, where the limit is 6, but not in live photo mode, where it is
    // 3; the icon is then left alone.
    std::int64_t id = 0, count = 6;
    bool photoModes = false;
    switch (settings.quorinModeTag.get()) {
        case depthPhotoMode: case depthVideoMode: id = settings.selectedDepthFileFormatId.get(); count = 2; break;
        case videoMode: case audioMode: id = settings.selectedVideoPhotoCaptureFileFormatId.get(); count = 3; break;
        case livePhotoMode: id = settings.selectedLiveFileFormatId.get(); count = 3; break;
        default: id = settings.selectedFileFormatId.get(); photoModes = true; break;
    }
    if (id < 0 || id >= count) return;
    setImageNamed(screen_.fileformatButton.get(), fileFormatIcons[static_cast<std::size_t>(id)]);
    // RAW favours speed; ProRAW keeps the stored prioritisation.
    if (photoModes && (id == 3 || id == 4)) screen_.cameraFeedManager().setPhotoQualityPrioritization(0);
}

void SettingsMenuController::updateTimerTypeIcons() {
    if (const TimerRow* chosen = row(timerRows, S::defaultSettings.selectedSelfTimerId.get())) {
        setImageNamed(screen_.timerSettingsButton.get(), chosen->settingsButton);
        if (screen_.timerButton)
            screen_.timerButton->setBackgroundImage(ui::Image::named(chosen->timerButton), ui::ControlStates::normal);
    }
    ui::Weak<MainView> weak(&screen_);
    // The list may not be ready or even exist yet, so it is looked up when the block runs, one
    // second later. The timer value is also read then, so the latest choice wins if several are
    // made within that second.
    dispatch::Queue::main().asyncAfter(1.0, [weak] {
        auto* screen = weak.get();
        if (!screen || !screen->settingsShutterTimer) return;
        if (auto* list = screen->settingsShutterTimer->selectionList.get())
            list->selectValue(true, S::defaultSettings.selectedSelfTimerValue.get());
    });
    // Runs at once, ahead of the delayed block, and also when the stored id matched no row, so a
    // countdown armed with the earlier timer type does not carry on.
    screen_.shutter().disarm();
}

void SettingsMenuController::updateMicTypeButton() {
    const MicRow* chosen = row(micRows, S::defaultSettings.selectedMicTypeId.get());
    if (!chosen) return;
    setImageNamed(screen_.micTypeButton.get(), chosen->image);
    if (screen_.settingsMicTypeLabel) screen_.settingsMicTypeLabel->setText(chosen->caption);
}

void SettingsMenuController::setupStereoRecorderForMicType() {
    updateMicTypeButton();
    const auto id = S::defaultSettings.selectedMicTypeId.get();
    // Mono keeps whatever recorder there is.
    if (id != 1 && id != 2) return;
    // The interface orientation is read once, when the recorder is made, and stays 0 while the
    // view is in no window. Turning the device later does not reach this recorder unless it is
    // made again.
    int orientation = 0;
    if (auto* window = screen_.view().window()) orientation = static_cast<int>(window->interfaceOrientation());
    auto* meter = screen_.levelMeterView.get();
    screen_.streoRecording = id == 1 ? AudioRecordingStereo::makeBackStereo(orientation, meter, screen_)
                                     : AudioRecordingStereo::makeFrontStereo(orientation, meter, screen_);
}

// The icon changes only for a mode with a row in the table, but the ruler button in HDR mode is
// refreshed in either case.
void SettingsMenuController::updateHDRModeIcon() {
    if (auto* icon = row(hdrModeIcons, S::defaultSettings.isHDRManual.get()))
        setImageNamed(screen_.hdriSettingButton.get(), *icon);
    if (S::defaultSettings.quorinModeTag.get() == hdrMode) screen_.hdrBracket().setHdrRulerButtonVisible(true);
}

}  // namespace quorin
