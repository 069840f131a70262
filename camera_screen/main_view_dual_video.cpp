// Dual video's entry points on the camera screen, each forwarding to its
// controller (dual_video_controller.h).
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::startMultiCameraManager() { dualVideo_->startManager(); }
void MainView::showDualVideoControls(bool on) { dualVideo_->showControls(on); }
void MainView::applyMultiCameraLayout(int layout, capture::DevicePosition position, float size) {
    dualVideo_->applyLayout(layout, position, size);
}
void MainView::layoutMultiCameraPreviews() { dualVideo_->layoutPreviews(); }
void MainView::didselectDualWindow(int layout) { dualVideo_->didselectDualWindow(layout); }
void MainView::didselectDualWindowSizeValue(float size) { dualVideo_->didselectDualWindowSizeValue(size); }
void MainView::togglePiP() { dualVideo_->togglePiP(); }
bool MainView::isMultiCameraRecording() { return dualVideo_->isRecording(); }
void MainView::toggleMultiCameraRecording() { dualVideo_->toggleRecording(); }

}  // namespace quorin
