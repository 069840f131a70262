// The depth effects' entry points on the camera screen, each forwarding to
// its controller (depth_effects_controller.h).
#include "camera_screen/depth_effects_controller.h"
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::setUpDepthEffects() {
    if (auto* tools = modeTools.get()) depthEffects_->connectPickers(*tools);
    defineAction("openDepthRulerButtonAction:", [this](ui::Object*) { depthEffects_->toggleToolPanel(); });
    if (auto* button = openDepthRulerButton.get())
        button->addTarget(this, "openDepthRulerButtonAction:", ui::ControlEvent::touchUpInside);
}

}  // namespace quorin
