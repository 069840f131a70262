// The watch remote's entry points on the screen: each forwards to the
// controller (watch_remote_controller.cpp); the lens choices are the
// exposure panel's zoom presets.
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/watch_remote_controller.h"

namespace quorin {




void MainView::sendFrameToWatch(const foundation::Data& jpeg) { watchRemote_->sendFrame(jpeg); }


void MainView::selectTelephotoFromWatch() { exposurePanelController().selectBackLens(2); }
void MainView::selectUltraWideFromWatch() { exposurePanelController().selectBackLens(0); }
void MainView::selectWideFromWatch() { exposurePanelController().selectBackLens(1); }

}  // namespace quorin
