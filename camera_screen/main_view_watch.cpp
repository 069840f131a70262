// The watch remote's entry points on the screen: each forwards to the
// controller (watch_remote_controller.cpp); the lens choices are the
// exposure panel's zoom presets.
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/watch_remote_controller.h"

namespace quorin {




void MainView::sendFrameToWatch(const foundation::Data& jpeg) { watchRemote_->sendFrame(jpeg); }


// As the panel's own preset buttons: the chosen one is marked.
void MainView::selectTelephotoFromWatch() { exposurePanel->selectZoomPreset(2); }
void MainView::selectUltraWideFromWatch() { exposurePanel->selectZoomPreset(0); }
void MainView::selectWideFromWatch() { exposurePanel->selectZoomPreset(1); }

}  // namespace quorin
