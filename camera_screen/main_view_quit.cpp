// The camera screen when the application quits: nothing it was capturing is
// lost. A running recording stops as the shutter would stop it and goes into
// the library; photos in flight end and are saved; an HDR bracket, in flight
// or partly collected, is kept as its frames rather than merged, which would
// hold the quit for minutes (one in the HDR editor is the editor's own work
// entry). The work asked of the screens shown over the camera (the photo
// editor's save, the video editor's export) ends first.
#include "app/core/main_settings.h"
#include "app/core/work_before_quit.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"
#include "multicam/quorin_multi_camera_feed_manager.h"

namespace quorin {

namespace {

// Long enough for the longest movie to be finished and moved into the
// library; a quit that waits longer gives the rest up.
constexpr double recordingFinishGrace = 120;

}  // namespace

void MainView::finishCapturesForQuit() {
    // The screens shown end the work asked of them first.
    finishShownWorkForQuit(*this);
    hdrBracket_->beginQuit();
    if (recording().isClockShown()) toggleRecordingOfMode(MainSettings::defaultSettings.quorinModeTag.get());
    if (hasCameraFeedManager()) cameraFeedManager().finishPhotoCaptures();
    // The single camera's recordings and the dual video's, whichever ran.
    waitForWorkBeforeQuit([this] { return unfinishedTakes() == 0; }, recordingFinishGrace,
                          "Quitting before the recording reached the photo library; its file is kept");
    // The waits above ran the main queue, where a bracket in flight reports
    // itself ready; the manual frames collected so far are kept now.
    hdrBracket_->keepCollectedFrames();
}

}  // namespace quorin
