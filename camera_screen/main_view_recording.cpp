// Recording's entry points on the camera screen, each forwarding to its
// controller (recording_controller.h): the record toggles, the record clocks
// and the recording choices of the tool panel and the settings menu.
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"

namespace quorin {

void MainView::startSecondaryRecordTimer(bool timeLapse, double divider) {
    recording_->startSecondaryClock(timeLapse, divider);
}

}  // namespace quorin
