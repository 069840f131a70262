// Recording's entry points on the camera screen, each forwarding to its
// controller (recording_controller.h): the record toggles, the record clocks
// and the recording choices of the tool panel and the settings menu; and
// what the screen knows of takes still being saved.
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"
#include "capture/quorin_camera_feed_manager.h"
#include "multicam/quorin_multi_camera_feed_manager.h"

namespace quorin {

void MainView::startSecondaryRecordTimer(bool timeLapse, double divider) {
    recording_->startSecondaryClock(timeLapse, divider);
}

int MainView::unfinishedTakes() const {
    int count = cameraFeedManager_ ? cameraFeedManager_->unfinishedRecordings() : 0;
    if (multiCameraFeedManager) count += multiCameraFeedManager->unfinishedRecordings();
    return count;
}

bool MainView::isSavingTake() const {
    // A take counts as unfinished from its stop press on (the managers take
    // their hold there), so the gap before the recorder hears the stop is
    // covered too.
    return !isRecordLookShown() && unfinishedTakes() > 0;
}

}  // namespace quorin
