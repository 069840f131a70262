// Dual video's entry points on the camera screen, each forwarding to its
// controller (dual_video_controller.h).
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::applyMultiCameraLayout(int layout, capture::DevicePosition position, float size) {
    dualVideo_->applyLayout(layout, position, size);
}

}  // namespace quorin
