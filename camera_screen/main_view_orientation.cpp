// Orientation's entry points on the screen: each forwards to the controller
// (orientation_controller.cpp).
#include "camera_screen/main_view.h"
#include "camera_screen/orientation_controller.h"

namespace quorin {

void MainView::handleAccelerometerData(const std::optional<motion::AccelerometerData>& data,
                                       const std::optional<motion::MotionError>& error, double threshold) {
    orientation_->handleAccelerometerData(data, error, threshold);
}


void MainView::applyOrientationLayout(bool landscape, bool listFlag, double angle, float priorityA, float priorityB) {
    orientation_->applyOrientationLayout(landscape, listFlag, angle, priorityA, priorityB);
}

}  // namespace quorin
