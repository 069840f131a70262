// The gestures' and touch focus's entry points on the screen: each forwards
// to the controller (gestures_controller.cpp).
#include "camera_screen/gestures_controller.h"
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::defineGestureActions() {
    for (auto& [selector, action] : gestures_->actions()) defineAction(selector, std::move(action));
}

void MainView::showLensPositionOnRuler(const capture::CaptureDevice& device) {
    gestures_->showLensPositionOnRuler(device);
}

bool MainView::isMetalPreviewInUse() const { return GesturesController::isMetalPreviewInUse(); }

}  // namespace quorin
