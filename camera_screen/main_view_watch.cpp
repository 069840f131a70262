// The watch remote's entry points on the screen: each forwards to the
// controller (watch_remote_controller.cpp); the lens choices are the
// exposure panel's zoom presets.
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/watch_remote_controller.h"

namespace quorin {

void MainView::sendFrameToWatch(const foundation::Data& jpeg) { watchRemote_->sendFrame(jpeg); }

namespace {

// As the panel's own preset buttons: the chosen one is marked. A lens is a
// camera change, which waits for no unfinished take.
void selectLensFromWatch(MainView& screen, int preset) {
    if (!screen.recording().lets(RecordingController::Press::cameraSwitch) || !screen.exposurePanel) return;
    screen.exposurePanel->selectZoomPreset(preset);
}

}  // namespace

void MainView::selectTelephotoFromWatch() { selectLensFromWatch(*this, 2); }
void MainView::selectUltraWideFromWatch() { selectLensFromWatch(*this, 0); }
void MainView::selectWideFromWatch() { selectLensFromWatch(*this, 1); }

}  // namespace quorin
