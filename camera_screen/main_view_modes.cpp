// Camera mode switching: the steps every switch takes, the modes menu, the
// hand-over to the multi-camera manager and the icons repainted from the
// settings record. Each mode's own steps are its CameraMode object (camera_mode.h).
#include <utility>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/camera_mode.h"
#include "camera_screen/camera_modes.h"
#include "camera_screen/depth_effects_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/mode_switch_steps.h"
#include "camera_screen/nd_exposure_controller.h"
#include "camera_screen/settings_menu_controller.h"
#include "camera_screen/shutter_controller.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace S = MainSettings;

namespace {

// The modes menu's buttons in tag order.
constexpr ui::Weak<ui::Button> MainView::*modeButtons[cameraModeCount] = {
    &MainView::photoModeButton, &MainView::photoNDButton,     &MainView::panaromaButton,  &MainView::photoDepthButton,
    &MainView::hdrButton,       &MainView::videoModeButton,   &MainView::videoNDButton,   &MainView::dualVideoButton,
    &MainView::slowMotionButton, &MainView::timeLapseButton,  &MainView::videoDepthButton, &MainView::liveBUtton,
    &MainView::audioButton};

}  // namespace

void MainView::selectCameraMode(int tag) {
    ++*modeSwitchSerial;
    pendingPhotoConfiguration = nullptr;
    shownHelpTopic.reset();
    auto& settings = S::defaultSettings;
    auto& rt = S::runTimeValues;
    auto& manager = cameraFeedManager();

    // Leaving dual video lets its three cameras and the microphone go.
    if (tag != dualVideoMode && settings.quorinModeTag.get() == dualVideoMode && multiCameraFeedManager)
        multiCameraFeedManager->stopMultiCamSession();
    // Until a completion clears it, the volume buttons take no photo.
    isVolumeShutterActive = true;
    // A countdown or series belongs to the mode it started in, and so does
    // an ND exposure: it ends now, as its Stop would, never left running
    // unseen in another mode.
    shutter().endCountdown();
    if (tag != ndPhotoMode && ndExposure().holdsStackInLedger()) ndExposure().endExposure();
    if (tag != dualVideoMode) setBlurVisible(true);
    // Before any manager call: the photo configuration reads the tag.
    settings.quorinModeTag = tag;
    setCapturePreviewVisible(true);
    rt.isThirdEyeOn = false;
    removeSaliencyLayers();
    settings.isHDRVideoEnable = false;
    manager.setHDRVideo(false);
    resetModeControls();
    manager.resetDepthMixFilter();
    rt.isLiveFilterSelected = false;
    rt.isDepthEffectActive = false;
    manager.endFilteredDepthStill();  // a filtered still asked for in the mode left is not coming
    filmOpenButton->setUserInteractionEnabled(true);
    manager.setLivePhotoMode(QuorinCameraFeedManager::LivePhotoMode::off);
    dualContainer->setHidden(true);
    previewView->setHidden(false);
    previewMetalView->setHidden(false);
    manager.setVideoStabilization(false);
    ratioGrid->setHidden(true);
    histogramContainer->setHidden(true);
    if (auto* presets = exposurePanel->zoomPresetView.get()) presets->setHidden(false);

    runModeBranch(tag);
}

void MainView::runModeBranch(int tag) {
    auto& manager = cameraFeedManager();
    const ModeSwitch step{*this, manager,
                          ModeSwitchCompletion{ui::Weak<MainView>(this), &manager, modeSwitchSerial, modeSwitchSerial->load()},
                          isDepthCameraActive(), tag};
    cameraMode(tag).enter(step);
    shutter().zoomOutForRaw();
    finishModeSwitch();
}

void MainView::resetModeControls() {
    setBackgroundNamed(nsRulerButton1.get(), "selectionButtonBlack");
    for (int i = 0; i < cameraModeCount; ++i) {
        if (auto* button = (this->*modeButtons[i]).get())
            button->setImage(ui::Image::named(modeIcons(i).off), ui::ControlStates::normal);
    }
    setBackgroundNamed(shutterButton.get(), "shutterButton");
    // Dual video draws its record icon as the shutter's own image.
    shutterButton->setImage(std::nullopt, ui::ControlStates::normal);
    ndExposure().setNDRulerButtonsVisible(false);
    setPanoramaPanelVisible(false);
    setTimerButtonDimmed(true);
    filmList->selectAnalogTab([](bool) {});
    resetPanoramaCapture();
    filmSlotView->setAlpha(1);
    filmSlotView->setUserInteractionEnabled(true);
    filmButton->setUserInteractionEnabled(true);
    rawButton->setHidden(false);
    rawPlusJpgButton->setHidden(false);
    depthEffects().setDepthFilmViewVisible(false);
    // Nothing chosen in the depth strip: its clear drops any effect.
    if (auto* strip = modeTools->depthFilterTypeList.get()) strip->resetSelection();
    setupPhotoModeRulerButtons(false);
    manualButton->setUserInteractionEnabled(true);
    ManualCont->setAlpha(1);
    dofButton->setUserInteractionEnabled(true);
    DOFContView->setAlpha(1);
    tifButton->setHidden(false);
}

void MainView::applyPendingPhotoConfiguration() {
    if (auto apply = std::exchange(pendingPhotoConfiguration, nullptr)) apply();
}

void MainView::finishModeSwitch() {
    saveSettings();
    exposurePanel->configureZoomPresets();
    settingsMenu().updateFileFormatIcon();
    settingsMenu().updateGridOverlay();
}

// ---- the modes menu

void MainView::modeSlectionButtonAction(ui::Object*) {
    if (!accepts(CaptureChange::mode)) return;
    ui::animate(0.5, [this] {
        modesMenuContainer->setAlpha(1);
        modesMenuBottom->setConstant(0);
        settingsMenuBottom->setConstant(parkedMenuBottom(*settingsMenuView));
        view().layoutIfNeeded();
    });
    ui::animate(0.5, [this] { ndExposure().hideNDSelectionMenu(); });
    leaveFocusPanel();
    ui::animate(0.5, [this] { settingsMenu().closeToolPanels(); });
    exposurePanel->closeSubPanels();
}

void MainView::modesCloseButtonAction(ui::Object*) {
    if (modesMenuContainer->alpha() != 0) {
        settingsMenu().closeMenus();
        return;
    }
    ui::animate(0.5, [this] {
        modesMenuContainer->setAlpha(1);
        modesMenuBottom->setConstant(0);
        view().layoutIfNeeded();
    });
}

void MainView::modeSelectButtonsActions(ui::Object* sender) {
    auto* button = dynamic_cast<ui::View*>(sender);
    if (!button || !accepts(CaptureChange::mode)) return;
    selectCameraMode(button->tag());
    settingsMenu().closeMenus();
}

}  // namespace quorin
