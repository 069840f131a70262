// Recording's entry points on the camera screen, each forwarding to its
// controller (recording_controller.h): the record toggles, the record clocks
// and the recording choices of the tool panel and the settings menu.
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"

namespace quorin {


void MainView::startSecondaryRecordTimer(bool timeLapse, double divider) {
    recording_->startSecondaryClock(timeLapse, divider);
}

void MainView::didSelectTimeLapseInterval(int interval) { recording_->didSelectTimeLapseInterval(interval); }
void MainView::didselectSlowMotionMode(int code) { recording_->didselectSlowMotionMode(code); }
void MainView::didselectCameraFramerateListValue(float fps) { recording_->didselectCameraFramerateListValue(fps); }
void MainView::didSelectVideoPreset(int presetId) { recording_->didSelectVideoPreset(presetId); }

}  // namespace quorin
