// What the mode switch asks of the screen's other concerns (the saliency
// overlay, the panorama, depth, slow-motion and audio controls). The parts whose
// controls are plain are done here; the rest are hooks their concerns fill.
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"
#include "crop/panorama_capture_controls.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace S = MainSettings;

void MainView::removeSaliencyLayers() {
    if (saliencyOverlay) saliencyOverlay->removeSaliencyLayers();
}

void MainView::setupPhotoModeRulerButtons(bool visible) {
    if (!visible) {
        nsRulerButton1->setAlpha(0);
        return;
    }
    // The toggles of photo mode: "BW" and the third eye, both off.
    nsRulerButton2->setTitle("BW", ui::ControlStates::normal);
    setBackgroundNamed(nsRulerButton2.get(), "selectionButtonBlack");
    nsRulerButton2->setAlpha(1);
    nsRulerButton1->setTitle(std::string(), ui::ControlStates::normal);
    nsRulerButton1->setImage(std::nullopt, ui::ControlStates::normal);
    setBackgroundNamed(nsRulerButton1.get(), "thirdEyeOffIcon");
    nsRulerButton1->setAlpha(1);
}

void MainView::showSlowMotionControls(bool visible) {
    setBackgroundNamed(shutterButton.get(), "shutterButtonVideo");
    if (visible) {
        // The mode starts at 120 fps: the playback clock counts by it too.
        recording().resetSlowMotionFrameRate();
        nsRulerButton2->setTitle("120F", ui::ControlStates::normal);
        setBackgroundNamed(nsRulerButton2.get(), "selectionButtonBlack");
        setBackgroundNamed(multiPurposeButton.get(), "photoModeOff");
    }
    ui::animate(0.5, [this, visible] {
        nsRulerButton1->setAlpha(0);
        nsRulerButton2->setAlpha(visible ? 1 : 0);
    });
}

void MainView::setPanoramaPanelVisible(bool visible) {
    if (panoramaControls) panoramaControls->setPanoramaPanelVisible(visible);
}
void MainView::resetPanoramaCapture() {
    if (panoramaControls) panoramaControls->resetPanoramaCapture();
}

}  // namespace quorin
