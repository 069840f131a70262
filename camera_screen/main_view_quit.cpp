// The camera screen when the application quits: nothing it was capturing is
// lost. Photos in flight end and are saved (a recording take is the work
// ledger's: its entry stops it and waits for its movie); an HDR bracket, in
// flight or partly collected, is kept as its frames rather than merged,
// which would hold the quit for minutes (one in the HDR editor is the
// editor's own work entry). The work asked of the screens shown over the
// camera (the photo editor's save, the video editor's export) ends first.
#include "app/core/main_settings.h"
#include "app/core/work_before_quit.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/main_view.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/dispatch/queue.h"

namespace quorin {

void MainView::finishCapturesForQuit() {
    // The screens shown end the work asked of them first.
    finishShownWorkForQuit(*this);
    hdrBracket_->beginQuit();
    if (hasCameraFeedManager()) cameraFeedManager().finishPhotoCaptures();
    // The main queue is where a bracket in flight reports itself ready; the
    // manual frames collected so far are kept after it.
    dispatch::drainMain();
    hdrBracket_->keepCollectedFrames();
}

}  // namespace quorin
