// The depth effects' entry points on the camera screen, each forwarding to
// its controller (depth_effects_controller.h).
#include "camera_screen/depth_effects_controller.h"
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::setUpDepthEffects() {
    if (auto* tools = modeTools.get()) depthEffects_->connectPickers(*tools);
    defineAction("openDepthRulerButtonAction:", [this](ui::Object* sender) { openDepthRulerButtonAction(sender); });
    if (auto* button = openDepthRulerButton.get())
        button->addTarget(this, "openDepthRulerButtonAction:", ui::ControlEvent::touchUpInside);
}

void MainView::didSelectDepthRulerValue(float value) { depthEffects_->didSelectDepthRulerValue(value); }
void MainView::didSelectDepthFilterList1Value(float value) { depthEffects_->didSelectDepthFilterList1Value(value); }
void MainView::didSelectDepthFilterList2Value(float value) { depthEffects_->didSelectDepthFilterList2Value(value); }
void MainView::openDepthRulerButtonAction(ui::Object*) { depthEffects_->toggleToolPanel(); }

}  // namespace quorin
