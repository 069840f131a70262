// ND photo mode's entry points on the camera screen, each forwarding to
// its controller (nd_exposure_controller.h); what the shutter does in the
// mode is nd_photo_mode.cpp.
#include "camera_screen/main_view.h"
#include "camera_screen/button_images.h"
#include "camera_screen/nd_exposure_controller.h"

namespace quorin {

void MainView::didSelectNDSecondsValue(float seconds) { ndExposure_->didSelectNDSecondsValue(seconds); }
void MainView::didSelectNDFrameValue(float frames) { ndExposure_->didSelectNDFrameValue(frames); }
void MainView::ndShutterTypeSelectAction(ui::Object* sender) { ndExposure_->selectShutterType(tagOf(sender)); }

}  // namespace quorin
