// The exposure panel's entry points on the camera screen, each forwarding
// to its controller (exposure_panel_controller.h), and the haptic ticks the
// screen's rulers share.
#include "app/core/audio_haptic.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"

namespace quorin {

// Both haptic calls test audioHaptic because viewDidLoad creates it only after setUpScreen() has
// returned; a start or stop that arrives during set-up does nothing instead of dereferencing null.
void MainView::startContinuousHaptic() {
    if (audioHaptic) audioHaptic->startContinuousPlayer();
}

void MainView::stopContinuousHaptic() {
    if (audioHaptic) audioHaptic->stopContinuousPlayer();
}

// Unlike the haptic calls, this and the panel methods below dereference exposurePanelController_
// without a test, so the controller must exist before the first of them runs.
void MainView::handleExposurePanelEvent(ExposurePanelEvent event) {
    exposurePanelController_->handleExposurePanelEvent(event);
}
void MainView::didSelectExposureMenuType(selectedExposureMenuType type) {
    exposurePanelController_->didSelectExposureMenuType(type);
}
void MainView::updateExposurePanelHeight(bool isZoomOn, bool iswbOn, bool isProgramOn) {
    exposurePanelController_->updateExposurePanelHeight(isZoomOn, iswbOn, isProgramOn);
}

void MainView::applyProgram(int lens, const std::vector<float>& program) {
    exposurePanelController_->applyProgram(lens, program);
}
void MainView::didLongPressProgram(ui::IndexPath indexPath) {
    exposurePanelController_->didLongPressProgram(indexPath);
}
// The presenter comes from the caller by reference and is handed on as it is, so it need not be
// this screen.
void MainView::confirmProgramDeletion(ui::IndexPath indexPath, ui::ViewController& presenter) {
    exposurePanelController_->confirmProgramDeletion(indexPath, presenter);
}

}  // namespace quorin
