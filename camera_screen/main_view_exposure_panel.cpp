// The exposure panel's entry points on the camera screen, each forwarding
// to its controller (exposure_panel_controller.h), and the haptic ticks the
// screen's rulers share.
#include "app/core/audio_haptic.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"

namespace quorin {


void MainView::startContinuousHaptic() {
    if (audioHaptic) audioHaptic->startContinuousPlayer();
}

void MainView::stopContinuousHaptic() {
    if (audioHaptic) audioHaptic->stopContinuousPlayer();
}

void MainView::handleExposurePanelEvent(ExposurePanelEvent event) {
    exposurePanelController_->handleExposurePanelEvent(event);
}
void MainView::didSelectExposureMenuType(selectedExposureMenuType type) {
    exposurePanelController_->didSelectExposureMenuType(type);
}
void MainView::updateExposurePanelHeight(bool isZoomOn, bool iswbOn, bool isProgramOn) {
    exposurePanelController_->updateExposurePanelHeight(isZoomOn, iswbOn, isProgramOn);
}
void MainView::didSelectZoomPreset(int preset) { exposurePanelController_->didSelectZoomPreset(preset); }
void MainView::didSelectISOValue(float iso) { exposurePanelController_->didSelectISOValue(iso); }
void MainView::didSelectShutterSpeedValue(float value) { exposurePanelController_->didSelectShutterSpeedValue(value); }
void MainView::didselectExposureValue(float value) { exposurePanelController_->didselectExposureValue(value); }
void MainView::didselectWBValue(float kelvin) { exposurePanelController_->didselectWBValue(kelvin); }
void MainView::didselectTiltValue(float tint) { exposurePanelController_->didselectTiltValue(tint); }
void MainView::didSelectWhiteBalanceMode(WbType preset) { exposurePanelController_->didSelectWhiteBalanceMode(preset); }
void MainView::didSelectZoomValue(float factor) { exposurePanelController_->didSelectZoomValue(factor); }
void MainView::didSelectTorchLevel(float value) { exposurePanelController_->didSelectTorchLevel(value); }
void MainView::didselectBrightnessValue(float value) { exposurePanelController_->didselectBrightnessValue(value); }

void MainView::showProgramAddView() { exposurePanelController_->showProgramAddView(); }
void MainView::updateProgramAddLabel() { exposurePanelController_->updateProgramAddLabel(); }
void MainView::saveProgramAction(ui::Object*) { exposurePanelController_->saveProgramAction(); }
void MainView::cancelProgramAction(ui::Object*) { exposurePanelController_->cancelProgramAction(); }
void MainView::applyProgram(int lens, const std::vector<float>& program) {
    exposurePanelController_->applyProgram(lens, program);
}
void MainView::didLongPressProgram(ui::IndexPath indexPath) {
    exposurePanelController_->didLongPressProgram(indexPath);
}
void MainView::confirmProgramDeletion(ui::IndexPath indexPath, ui::ViewController& presenter) {
    exposurePanelController_->confirmProgramDeletion(indexPath, presenter);
}

}  // namespace quorin
