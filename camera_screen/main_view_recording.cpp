// Recording's entry points on the camera screen, each forwarding to its
// controller (recording_controller.h): the record toggles, the record clocks
// and the recording choices of the tool panel and the settings menu; and
// what the screen knows of takes still being saved.
#include "app/core/camera_codes.h"
#include "app/core/work_ledger.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"
#include "capture/quorin_camera_feed_manager.h"
#include "multicam/quorin_multi_camera_feed_manager.h"

namespace quorin {

void MainView::startSecondaryRecordTimer(bool timeLapse, double divider) {
    recording_->startSecondaryClock(timeLapse, divider);
}

bool MainView::isSavingTake() const {
    // The ledger counts a take from its start to its movie in the library;
    // one without the record look has stopped and is being saved.
    return !recording_->isTakeRunning() && !isRecordLookShown() && WorkLedger::shared().takeUnfinished();
}

bool MainView::toggleRecordingOfMode(std::int64_t mode) {
    switch (mode) {
        case videoMode: case ndVideoMode: case dualVideoMode: case slowMotionMode: case timeLapseMode:
        case depthVideoMode: case audioMode: break;
        default: return false;
    }
    // Whatever pressed (the screen, the watch, the quit), no take starts
    // while another is unfinished.
    if (!recording_->letsRecordPress()) return true;
    recording_->notePress();
    switch (mode) {
        case videoMode: recording_->toggleVideoRecording(); break;
        case ndVideoMode: recording_->toggleNDVideoRecording(); break;
        case dualVideoMode: dualVideo().toggleMultiCameraRecording(); break;
        case slowMotionMode: recording_->toggleSlowMotionRecording(); break;
        case timeLapseMode: recording_->toggleTimeLapseRecording(); break;
        case depthVideoMode: recording_->toggleDepthVideoRecording(); break;
        default: toggleAudioRecording(); break;
    }
    return true;
}

}  // namespace quorin
