// The camera screen when the application quits: nothing it was capturing is
// lost. Photos in flight end and are saved (a recording take is the work
// ledger's: its entry stops it and waits for its movie); an HDR bracket, in flight,
// partly collected or in the editor's merge, is kept as its frames rather
// than merged, which would hold the quit for minutes. The work asked of the
// screens shown over the camera (the HDR editor's saves, the photo editor's
// save, the video editor's export) ends first.
#include "app/core/capture_hand_offs.h"
#include "app/core/main_settings.h"
#include "app/core/work_before_quit.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/main_view.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/dispatch/queue.h"

namespace quorin {

namespace {

// The HDR editor shown over the camera screen, if it is: straight over it
// with a bracket, or over the library's pager with a library photo.
HDREditorHandOff* shownHDREditor(ui::ViewController& screen) {
    ui::ViewController* host = &screen;
    while (host->parent()) host = host->parent();
    for (auto* shown = host->presentedViewController(); shown; shown = shown->presentedViewController())
        if (auto* editor = dynamic_cast<HDREditorHandOff*>(shown)) return editor;
    return nullptr;
}

}  // namespace

void MainView::finishCapturesForQuit() {
    // The screens shown end the work asked of them first. A bracket the
    // HDR editor was merging, or shows merged without a save, is kept as its
    // frames: the merge stops rather than holding the quit. The editor lets
    // the saves asked for end first (within a bound); one that did not reach
    // the library leaves the frames to be kept too.
    auto* editor = shownHDREditor(*this);
    ui::Weak<ui::ViewController> editorScreen(dynamic_cast<ui::ViewController*>(editor));
    finishShownWorkForQuit(*this);
    if (editor && editorScreen.get()) {
        auto bracket = editor->bracketLeftAtQuit();
        hdrBracket_->keepFrames(bracket.images, bracket.imageTimes, bracket.metadata);
    }
    hdrBracket_->beginQuit();
    if (hasCameraFeedManager()) cameraFeedManager().finishPhotoCaptures();
    // The main queue is where a bracket in flight reports itself ready; the
    // manual frames collected so far are kept after it.
    dispatch::drainMain();
    hdrBracket_->keepCollectedFrames();
}

}  // namespace quorin
