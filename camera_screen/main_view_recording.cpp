// Recording's entry points on the camera screen, each forwarding to its
// controller (recording_controller.h): the record toggles, the record clocks
// and the recording choices of the tool panel and the settings menu.
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"

namespace quorin {

void MainView::toggleVideoRecording() { recording_->toggleVideo(); }
void MainView::toggleDepthVideoRecording() { recording_->toggleDepthVideo(); }
void MainView::toggleTimeLapseRecording() { recording_->toggleTimeLapse(); }
void MainView::toggleNDVideoRecording() { recording_->toggleNDVideo(); }
void MainView::toggleSlowMotionRecording() { recording_->toggleSlowMotion(); }
void MainView::prepareNDVideoControls() { recording_->prepareNDVideoControls(); }

bool MainView::isRecordClockShown() const { return recording_->isClockShown(); }
void MainView::startPrimaryRecordClock() { recording_->startPrimaryClock(); }
void MainView::stopPrimaryRecordClock() { recording_->stopPrimaryClock(); }
void MainView::stopSecondaryRecordClock() { recording_->stopSecondaryClock(); }
void MainView::startSecondaryRecordTimer(bool timeLapse, double divider) {
    recording_->startSecondaryClock(timeLapse, divider);
}
void MainView::showRecordIdleLook() { recording_->showIdleLook(); }

void MainView::didSelectTimeLapseInterval(int interval) { recording_->didSelectTimeLapseInterval(interval); }
void MainView::didselectSlowMotionMode(int code) { recording_->didselectSlowMotionMode(code); }
void MainView::didselectCameraFramerateListValue(float fps) { recording_->didselectCameraFramerateListValue(fps); }
void MainView::didSelectVideoPreset(int presetId) { recording_->didSelectVideoPreset(presetId); }
void MainView::applySelectedVideoPreset() { recording_->applySelectedVideoPreset(); }

}  // namespace quorin
