// Photo mode's two toggles beside the shutter: the black-and-white preview
// and capture ("BW"), and the third eye, the saliency overlay over the
// capture preview.
#include "app/core/audio_haptic.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "camera_screen/settings_menu_controller.h"
#include "camera_screen/tool_panel_controller.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace S = MainSettings;

namespace {

// A toggle switched on closes the focus ruler, the tool panels and the
// exposure panel's rulers, so the picture is seen whole.
void clearPanelsForToggle(MainView& screen) {
    screen.leaveFocusPanel();
    ui::animate(0.5, [&screen] { screen.settingsMenu().closeToolPanels(); });
    if (auto* panel = screen.exposurePanel.get()) panel->closeSubPanels();
}

void playHaptic(MainView& screen, std::unique_ptr<haptics::PatternPlayer> AudioHaptic::*pattern) {
    if (auto& haptic = screen.audioHaptic) haptic->playPattern(((*haptic).*pattern).get());
}

}  // namespace

void MainView::setMonochromeMode(bool on) {
    auto& manager = cameraFeedManager();
    if (on) {
        bwMode = true;
        if (filmSlotView) filmSlotView->setAlpha(0.3);
        if (filmOpenButton) filmOpenButton->setUserInteractionEnabled(false);
        setBackgroundNamed(nsRulerButton2.get(), "selectionButtonSelected");
        clearPanelsForToggle(*this);
        playHaptic(*this, &AudioHaptic::filmRoll1);
        manager.setMovieOutput(true);
        S::runTimeValues.isLiveFilterSelected = true;
        manager.installFilters(bwFilter, bwPhotoFilter);
        setCapturePreviewVisible(false);
        return;
    }
    toolPanel().dropLiveLook();
    if (filmSlotView) filmSlotView->setAlpha(1);
    if (filmOpenButton) filmOpenButton->setUserInteractionEnabled(true);
}

void MainView::setSaliencyOverlayActive(bool on) {
    S::runTimeValues.isThirdEyeOn = on;
    if (!on) {
        removeSaliencyLayers();
        setBackgroundNamed(nsRulerButton1.get(), "thirdEyeOffIcon");
        return;
    }
    setBackgroundNamed(nsRulerButton1.get(), "thirdEyeOnIcon");
    clearPanelsForToggle(*this);
    // Without a running session nothing is attached (the overlay logs it).
    if (saliencyOverlay && previewView)
        saliencyOverlay->attachSaliencyLayers(cameraFeedManager().isSessionRunning(), previewView->layer());
}

void MainView::layoutSaliencyLayers() {
    if (saliencyOverlay && previewView) saliencyOverlay->layoutSaliencyLayers(previewView->previewLayer());
}

void MainView::refreshSaliencyLayers() {
    if (saliencyOverlay) saliencyOverlay->refreshSaliencyOverlay(observation);
}

}  // namespace quorin
